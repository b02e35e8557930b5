#pragma once

#include <QString>

#include <cstdint>

class QFileDialog;
class QWidget;

namespace varelune {

// Dialog flags the dialog understands (the others are accepted and ignored).
inline constexpr std::uint32_t OFN_OVERWRITEPROMPT = 0x2;
inline constexpr std::uint32_t OFN_HIDEREADONLY = 0x4;
inline constexpr std::uint32_t OFN_ALLOWMULTISELECT = 0x200;
inline constexpr std::uint32_t OFN_PATHMUSTEXIST = 0x800;
inline constexpr std::uint32_t OFN_FILEMUSTEXIST = 0x1000;
inline constexpr std::uint32_t OFN_EXPLORER = 0x80000;
inline constexpr std::uint32_t OFN_LONGNAMES = 0x200000;

// The open (open = true) or save dialog. filter: description and pattern
// pairs joined by NUL characters ("WAV 格式\0*.Wav\0"), patterns split by
// ";" and matched in any letter case; filterIndex counts from 1 (0: the
// first). initialFolder empty: the current folder. owner null: the active
// window. The result: the chosen path; for several files (multiple
// selection in the Explorer style) the folder, then each name, all joined
// by one NUL; empty when cancelled.
QString ShowFileDialog(std::uint32_t flags = 0, const QString &initialFolder = {},
                       const QString &filter = {}, int filterIndex = 1,
                       const QString &defaultExtension = {}, const QString &fileName = {},
                       const QString &title = {}, QWidget *owner = nullptr, bool open = true);

// The dialog ShowFileDialog shows, built but not shown (tests look at it).
QFileDialog *makeFileDialog(std::uint32_t flags, const QString &initialFolder,
                            const QString &filter, int filterIndex, const QString &defaultExtension,
                            const QString &fileName, const QString &title, QWidget *owner,
                            bool open);

// The part of text before its first two NUL characters in a row; all of it
// when there is no such pair.
QString TrimDoubleNull(const QString &text);

// The folder-browse dialog over the active window, with prompt as its
// title: the chosen folder, or empty when cancelled.
QString BrowseForFolder(const QString &prompt);

}  // namespace varelune
