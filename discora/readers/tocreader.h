#pragma once

#include <QString>
#include <QStringList>

namespace varelune::discora {

// One table-of-contents reader (the SCSI pass-through, ASPI or MCI reader);
// an object serves one read.
class TocReader {
 public:
  virtual ~TocReader() = default;
  // Reads the disc in `drive` ("E:"); false when the reader cannot.
  virtual bool InitMediaToc(const QString &drive) = 0;
  // The MediaTOC text of the read (may be empty).
  virtual QString GetTOC() = 0;
  // The CdTextString of the read; the MCI reader has none.
  virtual QString GetTEXT() { return {}; }
  // The same CD-Text field by field, in the order of the CdTextString
  // (performer, album, two empty fields, message, a title per track), so that
  // a "|" inside a field stays in it; empty when there is none. A reader that
  // has the text alone cuts it at each "|".
  virtual QStringList GetTextFields() {
    QStringList fields = GetTEXT().split(u'|');
    fields.removeLast();  // the empty text behind the last "|", or no text
    return fields;
  }
};

}  // namespace varelune::discora
