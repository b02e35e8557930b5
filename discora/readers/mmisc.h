#pragma once

// The disc texts of the readers: the MediaTOC and CdTextString forms built
// from READ TOC answers, zero padding and the error texts.

#include <array>
#include <cstdint>
#include <optional>

#include <QString>
#include <QStringList>

namespace varelune::discora {

// READ TOC format 0 with MSF addresses: header and 100 descriptors.
using TocData = std::array<std::uint8_t, 804>;
// READ TOC format 5: header and 256 CD-Text packs of 18 bytes.
using CdTextData = std::array<std::uint8_t, 4612>;

// The MediaTOC of the buffer ("150 ... leadout"), an empty text when no
// descriptor is marked valid; nothing when the header's last track is below
// its first.
std::optional<QString> TocToString(const TocData &toc);
// The CdTextString of the packs: performer|album|||message|title1|...|,
// an empty text when there is no CD-Text. Text bytes are in the ANSI code page.
QString CdTextToString(const CdTextData &packs);
// The fields of that text, each without its "|": a "|" inside a field is the
// field's own. Empty when there is no CD-Text.
QStringList CdTextToFields(const CdTextData &packs);
// The CdTextString of such fields: each followed by "|".
QString CdTextFieldsToString(const QStringList &fields);
// Text with leading zeros up to width characters.
QString PadWithZeros(const QString &text, qint16 width);
// The message of an error number, else "UnKnown Error" in the language.
QString GetInternetErrorText(qint32 errNo, qint32 language);

}  // namespace varelune::discora
