#pragma once

#include <functional>

#include "discora/readers/cmci.h"
#include "discora/readers/mmisc.h"
#include "discora/readers/tocreader.h"

namespace varelune::discora {

// The three calls of the ASPI layer.
struct AspiCalls {
  std::function<std::uint32_t()> CheckASP32InitializedEx;
  std::function<std::uint32_t()> GetASPI32SupportInfoEx;
  std::function<std::uint32_t(void *)> SendASPI32CommandEx;
};
// The layer of platform/cdrom over the process's drive table.
AspiCalls platformAspi();

// Whether the TOC text of a device is the disc of the MCI table: the same
// whole track starts (the device may have more tracks), and for a table of
// one track the same lead-out as well.
bool sameDisc(const QString &deviceToc, const QString &mciToc);

// Reads the TOC and CD-Text through ASPI: the MCI table of the drive picks
// the device whose disc has the same track starts.
class cASPI : public TocReader {
 public:
  explicit cASPI(AspiCalls calls = platformAspi(), MciSend mci = cdrom::mciSendCommandA);

  bool InitMediaToc(const QString &strDrive) override;
  QString GetTOC() override { return toc_; }
  QString GetTEXT() override { return cdText_; }
  QStringList GetTextFields() override { return cdTextFields_; }

 private:
  bool SendAspiTocCommand(qint16 Adapter, qint16 Target, qint16 Lun, qint16 Kind);
  bool adapterPresent(int adapter);
  bool isCdRom(int adapter, int target, int lun);

  AspiCalls calls_;
  MciSend mci_;
  QString toc_;
  QString cdText_;
  QStringList cdTextFields_;
  TocData tocData_{};
  CdTextData cdTextData_{};
};

}  // namespace varelune::discora
