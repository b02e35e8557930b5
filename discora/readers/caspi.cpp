/*
 * Reads a disc's table of contents and CD-Text over ASPI. InitMediaToc first reads the drive's TOC
 * through MCI, then walks every adapter, target and unit. It keeps the first CD-ROM device whose
 * TOC matches the MCI one by sameDisc, then tries that device's CD-Text. All ASPI traffic goes
 * through the AspiCalls given to the constructor.
 */
#include "discora/readers/caspi.h"

#include <cmath>
#include <cstring>

#include <QStringList>

#include "platform/cdrom/aspi.h"
#include "platform/cdrom/scsi.h"

namespace varelune::discora {

using namespace cdrom;

namespace {
// The longest wait, in milliseconds, for a command that is still pending.
constexpr unsigned kWaitMs = 5000;
constexpr int kTargets = 8;
constexpr int kUnits = 2;
}  // namespace

AspiCalls platformAspi() {
  return {cdrom::CheckASP32InitializedEx, cdrom::GetASPI32SupportInfoEx,
          cdrom::SendASPI32CommandEx};
}

bool sameDisc(const QString &deviceToc, const QString &mciToc) {
  const QStringList mci = mciToc.split(u' ');
  const QStringList device = deviceToc.split(u' ');
  // Example: MCI "a b c" has three fields, so tracks is 2, and the device string needs at least
  // three fields whose first two equal a and b; the last MCI field is not compared.
  if (mci.size() < 2 || device.size() < 2) return false;
  const qsizetype tracks = mci.size() - 1;
  if (device.size() - 1 < tracks) return false;
  for (qsizetype i = 0; i < tracks; ++i)
    if (device[i] != mci[i]) return false;
  // One start alone says little: the disc's length must agree too.
  if (tracks == 1) return device.size() == 2 && device.last() == mci.last();
  return true;
}

cASPI::cASPI(AspiCalls calls, MciSend mci) : calls_(std::move(calls)), mci_(std::move(mci)) {}

bool cASPI::adapterPresent(int adapter) {
  SRB_HAInquiry inquiry;
  inquiry.SRB_HaId = static_cast<std::uint8_t>(adapter);
  calls_.SendASPI32CommandEx(&inquiry);
  return inquiry.SRB_Status == SS_COMP;
}

bool cASPI::isCdRom(int adapter, int target, int lun) {
  SRB_GDEVBlock block;
  block.SRB_HaId = static_cast<std::uint8_t>(adapter);
  block.SRB_Target = static_cast<std::uint8_t>(target);
  block.SRB_Lun = static_cast<std::uint8_t>(lun);
  calls_.SendASPI32CommandEx(&block);
  return block.SRB_Status == SS_COMP && block.SRB_DeviceType == DTYPE_CDROM;
}

bool cASPI::SendAspiTocCommand(qint16 Adapter, qint16 Target, qint16 Lun, qint16 Kind) {
  AspiEvent event;
  // Kind 0 reads the TOC into tocData_; any other value reads format 0x05 into cdTextData_, each
  // using its buffer's full size.
  const bool toc = Kind == 0;
  const std::uint16_t length = toc ? tocData_.size() : cdTextData_.size();
  SRB_ExecSCSICmd srb;
  srb.SRB_HaId = static_cast<std::uint8_t>(Adapter);
  srb.SRB_Flags = SRB_DIR_IN | SRB_EVENT_NOTIFY;
  srb.SRB_Target = static_cast<std::uint8_t>(Target);
  srb.SRB_Lun = static_cast<std::uint8_t>(Lun);
  srb.SRB_BufLen = length;
  srb.SRB_BufPointer = toc ? tocData_.data() : cdTextData_.data();
  srb.SRB_SenseLen = 14;
  srb.SRB_CDBLen = 10;
  srb.SRB_PostProc = &event;
  const std::vector<std::uint8_t> cdb = readTocCommand(toc ? 0x00 : 0x05, true, length);
  std::memcpy(srb.CDBByte, cdb.data(), cdb.size());
  // Reset before sending so an earlier signal cannot end the wait at once; a command still pending
  // after the timeout counts as a failure.
  event.reset();
  calls_.SendASPI32CommandEx(&srb);
  if (srb.SRB_Status == SS_PENDING) event.wait(kWaitMs);
  return srb.SRB_Status == SS_COMP;
}

bool cASPI::InitMediaToc(const QString &strDrive) {
  if ((calls_.CheckASP32InitializedEx() & 0xFFFF) == 0) return false;
  QString mciToc;
  {
    cMCI mci(mci_);
    if (mci.InitMediaToc(strDrive)) mciToc = mci.GetTOC();
  }
  const std::uint32_t support = calls_.GetASPI32SupportInfoEx();
  // Adapters are counted only when the support value divided by 256 and rounded equals SS_COMP;
  // the count is then its low four bits.
  const int adapters = std::nearbyint(support / 256.0) == SS_COMP ? int(support & 0x0F) : 0;
  for (int a = 0; a < adapters; ++a) {
    if (!adapterPresent(a)) continue;
    for (int t = 0; t < kTargets; ++t) {
      for (int l = 0; l < kUnits; ++l) {
        if (!isCdRom(a, t, l) || !SendAspiTocCommand(a, t, l, 0)) continue;
        const std::optional<QString> toc = TocToString(tocData_);
        // An unparsable TOC ends the whole scan, not just this device.
        if (!toc) return false;
        toc_ = *toc;
        // With no MCI TOC to compare against, the call fails at the first readable device.
        if (!mciToc.contains(u' ')) return false;
        if (!sameDisc(toc_, mciToc)) continue;
        // CD-Text is optional: a failed read still returns true and leaves the CD-Text members as
        // they were.
        if (SendAspiTocCommand(a, t, l, 1)) {
          cdTextFields_ = CdTextToFields(cdTextData_);
          cdText_ = CdTextFieldsToString(cdTextFields_);
        }
        return true;
      }
    }
  }
  return false;
}

}  // namespace varelune::discora
