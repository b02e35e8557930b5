#pragma once

#include <functional>

#include "discora/readers/tocreader.h"
#include "platform/cdrom/mci.h"

namespace varelune::discora {

using MciSend =
    std::function<cdrom::MCIERROR(cdrom::MCIDEVICEID, std::uint32_t, std::uintptr_t, void *)>;

// Reads the TOC of one drive through the MCI cdaudio device; no CD-Text.
class cMCI : public TocReader {
 public:
  explicit cMCI(MciSend send = cdrom::mciSendCommandA);

  bool InitMediaToc(const QString &strDrive) override;
  QString GetTOC() override { return toc_; }

 private:
  bool OpenCdAudio(const QString &strDrive);
  bool ReadMciToc();
  void CloseCdAudio();
  bool status(std::uint32_t item, std::uint32_t track, std::uint32_t *value);

  MciSend send_;
  cdrom::MCIDEVICEID deviceId_ = 0;
  QString toc_;
};

}  // namespace varelune::discora
