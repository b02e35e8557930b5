#pragma once

#include <QString>

#include <cstdint>

class QObject;

namespace varelune {

// The tray-icon record in a plain form: the same fields, texts kept as text.
// The shell cuts each text to its field's width in ANSI bytes (NUL
// included) without splitting a character.
struct NotifyIconData {
  std::uint32_t cbSize = 0;
  QObject *hWnd = nullptr;  // the owner window; with uID it names the icon
  std::uint32_t uID = 0;
  std::uint32_t uFlags = 0;  // NIF_* : which fields below are valid
  std::uint32_t uCallbackMessage = 0;
  QString hIcon;  // the icon: a resource or file path, or a theme name
  QString szTip;
  std::uint32_t dwState = 0;
  std::uint32_t dwStateMask = 0;
  QString szInfo;
  std::uint32_t uTimeout = 0;
  QString szInfoTitle;
  std::uint32_t dwInfoFlags = 0;  // NIIF_*
};

inline constexpr std::uint32_t NIM_ADD = 0;
inline constexpr std::uint32_t NIM_MODIFY = 1;
inline constexpr std::uint32_t NIM_DELETE = 2;
inline constexpr std::uint32_t NIF_MESSAGE = 0x01;
inline constexpr std::uint32_t NIF_ICON = 0x02;
inline constexpr std::uint32_t NIF_TIP = 0x04;
inline constexpr std::uint32_t NIF_INFO = 0x10;
inline constexpr std::uint32_t NIIF_NONE = 0;
inline constexpr std::uint32_t NIIF_INFO = 1;
inline constexpr std::uint32_t NIIF_WARNING = 2;
inline constexpr std::uint32_t NIIF_ERROR = 3;
inline constexpr std::uint32_t kNotifyIconDataSize = 488;  // the record's ANSI size
// Field widths in ANSI bytes, the closing NUL included.
inline constexpr int kTipBytes = 128;
inline constexpr int kInfoBytes = 256;
inline constexpr int kInfoTitleBytes = 64;

// One desktop notice as the desktop shows it.
struct TrayNotice {
  QString title;
  QString message;
  std::uint32_t iconKind = NIIF_INFO;  // NIIF_*
};

// The desktop side of the tray: where the icon sits and notices appear.
// The program installs the Qt one (platform/shell/trayicon.h); tests
// install a recorder.
class TrayShell {
 public:
  virtual ~TrayShell() = default;
  virtual bool addIcon(const QString &tip, const QString &icon) = 0;
  virtual bool updateIcon(const QString &tip, const QString &icon) = 0;
  virtual void removeIcon() = 0;
  // A new notice replaces the one shown.
  virtual void showNotice(const TrayNotice &notice) = 0;
};
// Not owned; nullptr removes it (every call then fails).
void setTrayShell(TrayShell *shell);
TrayShell *trayShell();

// Adds, modifies or deletes the icon named by hWnd and uID. Modify and
// delete fail for an icon that was never added; add fails for one already
// there. A modify with NIF_INFO and a message shows a notice.
bool Shell_NotifyIconA(std::uint32_t message, const NotifyIconData &data);

// The longest start of text that fits fieldBytes - 1 ANSI bytes.
QString cutToField(const QString &text, int fieldBytes);

}  // namespace varelune
