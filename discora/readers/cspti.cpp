#include "discora/readers/cspti.h"

namespace varelune::discora {

namespace {
constexpr unsigned kTimeoutMs = 5000;
}

ScsiDeviceOpener tableDeviceOpener() {
  return [](const std::string &deviceName) -> std::unique_ptr<cdrom::ScsiTransport> {
    const cdrom::Drive *drive = cdrom::driveForDeviceName(deviceName);
    return drive ? cdrom::openTransport(*drive) : nullptr;
  };
}

cSPTI::cSPTI(ScsiDeviceOpener openDevice) : openDevice_(std::move(openDevice)) {}

// SG_IO is always there on Linux; the device is opened read-only whatever
// the system version, which READ TOC needs and no more.
bool cSPTI::CheckSptiSupport() {
  return true;
}

bool cSPTI::SendTocCommand(const QString &strDrive, qint16 Kind) {
  const std::string device = "\\\\.\\" + strDrive.toStdString();
  std::unique_ptr<cdrom::ScsiTransport> transport = openDevice_(device);
  if (!transport) return false;
  cdrom::ScsiCommand command;
  const bool toc = Kind == 0;
  const std::uint16_t length = toc ? tocData_.size() : cdTextData_.size();
  command.cdb = cdrom::readTocCommand(toc ? 0x00 : 0x05, true, length);
  command.direction = cdrom::DataDirection::In;
  command.buffer = toc ? tocData_.data() : cdTextData_.data();
  command.length = length;
  command.timeoutMs = kTimeoutMs;
  return transport->execute(command).ok();
}

bool cSPTI::InitMediaToc(const QString &strDrive) {
  if (!CheckSptiSupport()) return false;
  if (!SendTocCommand(strDrive, 0)) return false;
  const std::optional<QString> toc = TocToString(tocData_);
  if (!toc) return false;
  toc_ = *toc;
  // A disc without CD-Text keeps its table of contents.
  if (SendTocCommand(strDrive, 1)) {
    cdTextFields_ = CdTextToFields(cdTextData_);
    cdText_ = CdTextFieldsToString(cdTextFields_);
  }
  return true;
}

}  // namespace varelune::discora
