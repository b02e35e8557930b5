#include "platform/audio/formatchecks.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

#include <fcntl.h>

#include <vector>

#include "platform/ape/apecheck.h"
#include "platform/ape/errors.h"
#include "platform/base/fd.h"
#include "platform/base/wavpackblocks.h"

namespace varelune::audio {

namespace {

// The APE library's own checks; the MD5, which reads the file once more,
// at the end.
class ApeChecks final : public FormatChecks {
 public:
  // kSuccess or the library's code.
  int open(const std::string &path) { return check_.open(path); }
  std::int64_t samples() const override {
    return static_cast<std::int64_t>(check_.layout().totalBlocks());
  }
  bool add(const AVFrame &frame) override { return check_.add(frame, pcm_); }
  bool whole() override { return check_.complete() && check_.checkMd5() == ape::kSuccess; }

 private:
  ape::ApeFileCheck check_;
  std::vector<std::uint8_t> pcm_;
};

// The blocks were counted before the first sample; the decoded count is
// compared with them by the decoder.
class WavPackChecks final : public FormatChecks {
 public:
  explicit WavPackChecks(std::int64_t samples) : samples_(samples) {}
  std::int64_t samples() const override { return samples_; }
  bool add(const AVFrame &) override { return true; }
  bool whole() override { return true; }

 private:
  std::int64_t samples_;
};

std::unique_ptr<FormatChecks> apeChecks(const std::string &path, FormatChecks::Opened *opened) {
  auto checks = std::make_unique<ApeChecks>();
  const int code = checks->open(path);
  if (code == ape::kSuccess) return checks;
  // Figures that do not fit are damage; another version or format is left
  // to FFmpeg's own checks.
  if (code == ape::kErrorInvalidChecksum) *opened = FormatChecks::Opened::Damaged;
  return nullptr;
}

std::unique_ptr<FormatChecks> wavPackChecks(const std::string &path, FormatChecks::Opened *opened) {
  const base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return nullptr;
  const base::WavPackBlocks blocks = base::scanWavPackBlocks(fd.get());
  switch (blocks.verdict) {
    case base::WavPackBlocks::Verdict::NotWavPack:
      return nullptr;
    case base::WavPackBlocks::Verdict::Damaged:
      *opened = FormatChecks::Opened::Damaged;
      return nullptr;
    case base::WavPackBlocks::Verdict::Whole:
      break;
  }
  // DSD blocks count their samples otherwise than the decoder does.
  return std::make_unique<WavPackChecks>(blocks.dsd ? -1
                                                    : static_cast<std::int64_t>(blocks.samples));
}

}  // namespace

std::unique_ptr<FormatChecks> FormatChecks::open(int codecId, const char *container,
                                                 const std::string &path, Opened *opened) {
  *opened = Opened::Fine;
  const std::string demuxer = container ? container : "";
  const auto id = static_cast<AVCodecID>(codecId);
  if (id == AV_CODEC_ID_APE && demuxer == "ape") return apeChecks(path, opened);
  if (id == AV_CODEC_ID_WAVPACK && demuxer == "wv") return wavPackChecks(path, opened);
  return nullptr;
}

}  // namespace varelune::audio
