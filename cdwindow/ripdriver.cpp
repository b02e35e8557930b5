// The rip of the ticked tracks: one decode stream per track, fed to a piped
// encoder or written into a WAV file that the target's maker then reads.
#include "cdwindow/ripdriver.h"

#include "cdwindow/ripcommandlines.h"
#include "cdwindow/ripfiles.h"
#include "common/id3v1.h"
#include "common/wmanotice.h"
#include "drivers/olderoutput.h"
#include "encoding/failurenotice.h"
#include "encoding/fileprogress.h"
#include "platform/base/leftovers.h"
#include "platform/base/runfolders.h"

#include <QFile>

namespace varelune::cdwindow {

namespace {

constexpr std::uint32_t kWavBlock = 20000;
constexpr std::uint32_t kWmaBlock = 262144;

struct TrackRun {
  const RipRequest &request;
  const RipTarget &target;
  RipSource &source;
  RipEncoders &encoders;
  RipObserver &observer;
};

void showProgress(RipSource &source, RipObserver &observer, std::uint32_t stream) {
  encoding::FileProgress progress;
  if (!encoding::fileProgress(source.length(stream), source.position(stream), progress)) return;
  observer.setProgressBar(progress.bar);
  observer.setProgressLabel(progress.label);
}

// A stream that ends before its length, or a read that fails, is a read
// error of the disc, not the end of the track.
bool endedShort(RipSource &source, std::uint32_t stream) {
  return source.position(stream) < source.length(stream);
}

// Made: the output is whole under its name. Dropped: a stop cut the track,
// which leaves nothing (an older file stays as it was). RateRefused: the WMA encoder here
// cannot take the chosen bit rate (no track can be made).
enum class TrackEnd { Made, Dropped, ReadError, MakeError, RateRefused };

struct Pumped {
  bool readError = false;
  bool writeFailed = false;
  bool stopped = false;
};

Pumped pump(TrackRun &run, std::uint32_t stream, std::uint32_t block, RipWavFile *wav) {
  Pumped result;
  std::vector<char> buffer(block);
  while (run.source.active(stream) && !run.observer.stopAsked()) {
    const std::uint32_t count = run.source.read(stream, buffer.data(), block);
    if (count == RipSource::kReadFailed) {
      result.readError = true;
      break;
    }
    if (count > 0 && wav && !wav->write(buffer.data(), count)) result.writeFailed = true;
    showProgress(run.source, run.observer, stream);
    run.observer.pumpMessages();
  }
  result.stopped = !result.readError && run.observer.stopAsked() && endedShort(run.source, stream);
  if (!result.readError && !result.stopped && endedShort(run.source, stream))
    result.readError = true;
  return result;
}

// A failed or dropped track leaves no file of its own; an older one stays.
TrackEnd unmade(const drivers::OlderOutput &older, TrackEnd end) {
  older.removeNew();
  return end;
}

TrackEnd pipedTrack(TrackRun &run, std::uint32_t stream, const TrackFiles &files) {
  // The encoder keeps its output only once told the track is whole (its
  // commit token), so an older file keeps its name through every other end,
  // the program's death included.
  const drivers::OlderOutput older(files.output);
  const CommandLine line = ripCommandLine(run.request.options, files.output, QString());
  run.observer.encoderStarting(line);
  const std::uint32_t encoder = run.encoders.startPiped(stream, line);
  if (encoder == 0) {
    run.source.free(stream);
    return unmade(older, TrackEnd::MakeError);
  }
  const Pumped pumped = pump(run, stream, kWavBlock, nullptr);
  // The end of its input would read as a whole track to the encoder.
  const bool drop = pumped.stopped;
  if (pumped.readError || drop) run.encoders.abandonPiped(stream, encoder);
  run.source.free(stream);
  if (pumped.readError) return unmade(older, TrackEnd::ReadError);
  if (drop) return unmade(older, TrackEnd::Dropped);
  if (!run.encoders.pipedSucceeded(encoder) || !older.isNew() || !outputMade(files.output))
    return unmade(older, TrackEnd::MakeError);
  return TrackEnd::Made;
}

// `wav` is the rip's temporary, whole: gone once the output is made from it.
TrackEnd makeFromWav(TrackRun &run, const TrackFiles &files, RipWavFile &wav) {
  const drivers::OlderOutput older(files.output);
  bool made = false;
  if (run.target.kind == RipKind::Ape) {
    run.observer.setProgressBar(0);
    made = run.encoders.compressApe(wav.pathForThisProcess(), files.output,
                                    ripApeLevel(run.request.options));
  } else {
    const CommandLine line = ripCommandLine(run.request.options, files.output, wav.path());
    run.observer.encoderStarting(line);
    made = run.encoders.runAndWait(line).succeeded();
  }
  wav.discard();
  if (!made || !older.isNew() || !outputMade(files.output))
    return unmade(older, TrackEnd::MakeError);
  return TrackEnd::Made;
}

TrackEnd wavTrack(TrackRun &run, std::uint32_t stream, const TrackFiles &files) {
  int channels = 2;
  bool eightBit = false;
  run.source.format(stream, channels, eightBit);
  RipWavFile wav;
  // The WAV output replaces an older file only once it is whole; the WAV
  // another target is made from is only ever the rip's temporary.
  const int bits = eightBit ? 8 : 16;
  const bool wavTarget = run.target.kind == RipKind::Wav;
  if (!(wavTarget ? wav.open(files.wav, channels, bits)
                  : wav.openTemporary(files.output, channels, bits))) {
    run.source.free(stream);
    return TrackEnd::MakeError;
  }
  const Pumped pumped = pump(run, stream, kWavBlock, &wav);
  run.source.free(stream);
  if (pumped.readError) {
    wav.discard();
    return TrackEnd::ReadError;
  }
  if (pumped.writeFailed) {
    wav.discard();
    return TrackEnd::MakeError;
  }
  // A stopped track is cut: nothing is made of what was read.
  if (pumped.stopped) {
    wav.discard();
    return TrackEnd::Dropped;
  }
  if (!wav.finish()) {
    wav.discard();
    return TrackEnd::MakeError;
  }
  return wavTarget ? TrackEnd::Made : makeFromWav(run, files, wav);
}

// False when the tag could not be written.
bool writeTag(const RipRequest &request, const RipTarget &target, const QString &output) {
  const RipTags &t = request.tags;
  // Only MP3 rips can have the box ticked; the tag never goes elsewhere.
  if (!t.write || QLatin1String(target.extension) != QLatin1String(".mp3")) return true;
  return WriteID3v1Tag(output, t.title, t.artist, t.album, t.year, t.comment, t.genre);
}

// After every item: the bar drops, a stop ends the loop.
bool itemDone(RipObserver &observer) {
  observer.setProgressBar(0);
  if (observer.stopAsked()) return false;
  observer.pumpMessages();
  return true;
}

}  // namespace

QString cannotReadDeviceNotice() {
  return encoding::deviceReadLeadIn();
}

QString ripErrorNotice() {
  return encoding::failureLeadIn();
}

namespace {

TrackEnd wmaTrack(TrackRun &run, std::uint32_t stream, const TrackFiles &files) {
  const drivers::OlderOutput older(files.output);
  const int bitRate = ripWmaBitRate(run.request.options);
  const std::uint32_t encoder = run.encoders.openWma(bitRate, files.output);
  if (encoder == 0) {
    run.source.free(stream);
    return unmade(older, wmaEncodesBitRate(bitRate) ? TrackEnd::MakeError : TrackEnd::RateRefused);
  }
  std::vector<char> buffer(kWmaBlock);
  bool readError = false;
  bool writeFailed = false;
  while (run.source.active(stream) && !run.observer.stopAsked()) {
    const std::uint32_t count = run.source.read(stream, buffer.data(), kWmaBlock);
    if (count == RipSource::kReadFailed) {
      readError = true;
      break;
    }
    if (count > 0 && !run.encoders.writeWma(encoder, buffer.data(), count)) {
      writeFailed = true;
      break;
    }
    showProgress(run.source, run.observer, stream);
    run.observer.pumpMessages();
    run.observer.pumpMessages();
  }
  const bool shortEnd = !readError && !writeFailed && endedShort(run.source, stream);
  const bool stopped = shortEnd && run.observer.stopAsked();
  readError = readError || (shortEnd && !stopped);
  const bool drop = stopped;
  bool closed = false;
  if (readError || writeFailed || drop)
    run.encoders.abandonWma(encoder);
  else
    closed = run.encoders.closeWma(encoder);
  run.source.free(stream);
  if (readError) return unmade(older, TrackEnd::ReadError);
  if (drop) return unmade(older, TrackEnd::Dropped);
  if (writeFailed || !closed || !older.isNew() || !outputMade(files.output))
    return unmade(older, TrackEnd::MakeError);
  return TrackEnd::Made;
}

using TrackMaker = TrackEnd (*)(TrackRun &, std::uint32_t, const TrackFiles &);

// CD audio against the target's limits, as every target's source is
// checked before its encoder runs (a disc's 44.1 kHz stereo fits them all).
encoding::Failure trackRefusal(TrackRun &run, std::uint32_t stream) {
  encoding::SourceShape shape;
  bool eightBit = false;
  run.source.format(stream, shape.channels, eightBit);
  shape.bits = eightBit ? 8 : 16;
  shape.rate = 44100;
  // The target's name is its extension's ("Ogg" for ".Ogg").
  const encoding::TargetLimits *limits = encoding::targetLimits(run.target.extension + 1);
  return limits ? encoding::limitFailure(*limits, shape) : encoding::Failure{};
}

// A target whose outside program is not here (LPAC has none) can make no
// track: told before the disc is read.
encoding::Failure missingProgram(TrackRun &run, const TrackFiles &files) {
  if (run.target.kind != RipKind::Piped && run.target.kind != RipKind::WavProgram) return {};
  if (run.encoders.programPresent(ripCommandLine(run.request.options, files.output, files.wav)))
    return {};
  encoding::Failure failure;
  failure.cause = encoding::Cause::NoEncoder;
  const encoding::TargetLimits *limits = encoding::targetLimits(run.target.extension + 1);
  failure.target = limits ? limits->name : run.target.extension + 1;
  return failure;
}

RipOutcome ripLoop(TrackRun &run, TrackMaker make) {
  // What an earlier rip that ended the hard way left there, before this one writes.
  const std::string folder = QFile::encodeName(folderPrefix(run.request.folder)).toStdString();
  base::removeLeftoverTemporaries(folder);
  // Should this rip end the hard way, the next start sweeps the folder.
  base::rememberRunFolder(base::RunWindow::Rip, folder);
  RipNames names(run.request.folder);
  const bool wma = run.target.kind == RipKind::Wma;
  bool failed = false;
  // Every failed track is told, with its file and what is known of why, as
  // the main window tells its items; the rip goes on with the next one.
  auto trackFailed = [&](const TrackFiles &files, const encoding::Failure &why) {
    run.observer.notice(encoding::failureNotice(files.output, why));
    failed = true;
  };
  for (const RipTrack &track : run.request.tracks) {
    if (track.checked) {
      const TrackFiles files = names.plan(run.target, track);
      if (const encoding::Failure missing = missingProgram(run, files);
          missing.cause != encoding::Cause::Unknown) {
        trackFailed(files, missing);
        if (!itemDone(run.observer)) break;
        continue;
      }
      const std::uint32_t stream = run.source.open(run.request.drive, track.trackNumber);
      if (wma) run.observer.ripStreamChanged(stream);
      if (stream == 0) {
        run.observer.notice(cannotReadDeviceNotice());
        return RipOutcome::Failed;
      }
      if (const encoding::Failure refusal = trackRefusal(run, stream);
          refusal.cause != encoding::Cause::Unknown) {
        run.source.free(stream);
        if (wma) run.observer.ripStreamChanged(0);
        run.observer.notice(encoding::failureNotice(files.output, refusal));
        return RipOutcome::Failed;
      }
      const TrackEnd end = make(run, stream, files);
      if (wma) run.observer.ripStreamChanged(0);
      if (end == TrackEnd::ReadError || end == TrackEnd::RateRefused) {
        run.observer.notice(end == TrackEnd::ReadError
                                ? cannotReadDeviceNotice()
                                : wmaBitRateNotice(ripWmaBitRate(run.request.options)));
        return RipOutcome::Failed;
      }
      if (end == TrackEnd::MakeError ||
          (end == TrackEnd::Made && !writeTag(run.request, run.target, files.output)))
        trackFailed(files, {});
    }
    if (!itemDone(run.observer)) break;
  }
  if (run.observer.stopAsked()) return RipOutcome::Cancelled;
  return failed ? RipOutcome::Failed : RipOutcome::Finished;
}

}  // namespace

RipOutcome ripTracks(const RipRequest &request, RipSource &source, RipEncoders &encoders,
                     RipObserver &observer) {
  const RipTarget *target = ripTarget(request.options.target);
  if (!target || target->kind == RipKind::Wma) return RipOutcome::Failed;
  TrackRun run{request, *target, source, encoders, observer};
  return ripLoop(run, target->kind == RipKind::Piped ? pipedTrack : wavTrack);
}

RipOutcome ripTracksToWma(const RipRequest &request, RipSource &source, RipEncoders &encoders,
                          RipObserver &observer) {
  TrackRun run{request, *ripTarget(kWmaTarget), source, encoders, observer};
  return ripLoop(run, wmaTrack);
}

}  // namespace varelune::cdwindow
