#pragma once

#include <functional>
#include <memory>
#include <string>

#include "discora/readers/mmisc.h"
#include "discora/readers/tocreader.h"
#include "platform/cdrom/scsi.h"

namespace varelune::discora {

// Opens a device by its system name ("\\.\E:"); nullptr when there is none.
using ScsiDeviceOpener =
    std::function<std::unique_ptr<cdrom::ScsiTransport>(const std::string &deviceName)>;
// The drives of the process's table.
ScsiDeviceOpener tableDeviceOpener();

// Reads the TOC and the CD-Text of one drive with READ TOC through SCSI
// pass-through. One object serves one read.
class cSPTI : public TocReader {
 public:
  explicit cSPTI(ScsiDeviceOpener openDevice = tableDeviceOpener());

  bool InitMediaToc(const QString &strDrive) override;
  QString GetTOC() override { return toc_; }
  QString GetTEXT() override { return cdText_; }
  QStringList GetTextFields() override { return cdTextFields_; }

 private:
  bool CheckSptiSupport();
  bool SendTocCommand(const QString &strDrive, qint16 Kind);

  ScsiDeviceOpener openDevice_;
  QString toc_;
  QString cdText_;
  QStringList cdTextFields_;
  TocData tocData_{};
  CdTextData cdTextData_{};
};

}  // namespace varelune::discora
