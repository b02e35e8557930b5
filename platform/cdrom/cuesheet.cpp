/*
 * Turns cue sheet text into a CueSheet with every track's file offset and disc address.
 * parseCueSheet reads at most about 1 MiB of the file and hands it to parseCueText, which runs a
 * new CueParser. The parser splits each line into words and sends it to a handler by command. The
 * handlers stat every FILE, gather PendingTracks with their indexes, gaps, session and CD-Text,
 * and refuse bad lines. finish then places the files and tracks on the disc and sets the lead-out.
 * Failures carry a CueError code; syntax failures also get the line number.
 */
#include "platform/cdrom/cuesheet.h"

#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>

namespace varelune::cdrom {

namespace {

constexpr std::uint32_t kFramesPerSecond = 75;
constexpr std::size_t kMaxCueBytes = 1 << 20;  // a cue sheet is text of a few KiB
// The last address a READ TOC answer can give: one byte of minutes, 255:59:74.
constexpr std::uint64_t kMaxMsfFrames = 256 * 60 * kFramesPerSecond - 1;

struct Line {
  std::string command;  // upper case
  std::vector<std::string> args;
};

std::string upper(std::string text) {
  // Each char is passed as unsigned char, so bytes above 127 never reach toupper as negative
  // values.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Splits a line into words; a quoted word keeps its blanks.
Line splitLine(const std::string &text) {
  Line line;
  std::size_t i = 0;
  std::vector<std::string> words;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) break;
    std::string word;
    // A quote with no closing mark takes the rest of the line; i then lands past the end and the
    // loop stops.
    if (text[i] == '"') {
      const std::size_t close = text.find('"', i + 1);
      const std::size_t end = close == std::string::npos ? text.size() : close;
      word = text.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      const std::size_t start = i;
      while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
      word = text.substr(start, i - start);
    }
    words.push_back(std::move(word));
  }
  if (words.empty()) return line;
  line.command = upper(words.front());
  // Only the command is upper-cased; arguments keep their case, so file names and CD-Text are
  // unchanged.
  line.args.assign(words.begin() + 1, words.end());
  return line;
}

// The line that begins at `next`, which moves past its end: sheets are
// written with CR LF, LF or CR alone.
bool nextLine(const std::string &text, std::size_t &next, std::string &line) {
  if (next >= text.size()) return false;
  // No line break left gives npos, which min turns into the end of the text.
  const std::size_t end = std::min(text.find_first_of("\r\n", next), text.size());
  line.assign(text, next, end - next);
  next = end + 1;
  // CR LF counts as one break, but each lone CR or LF ends a line, so "a\r\rb" gives an empty line
  // between a and b.
  if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++next;
  return true;
}

std::optional<std::uint32_t> parseMsf(const std::string &text) {
  unsigned m = 0, s = 0, f = 0;
  char c1 = 0, c2 = 0, rest = 0;
  std::istringstream in(text);
  // Accepts exactly m:s:f with nothing after it. "01:02:03" gives (1*60+2)*75+3 = 4653.
  if (!(in >> m >> c1 >> s >> c2 >> f) || c1 != ':' || c2 != ':' || (in >> rest)) return {};
  if (s >= 60 || f >= kFramesPerSecond || m > 99) return {};
  return (m * 60 + s) * kFramesPerSecond + f;
}

std::optional<int> parseNumber(const std::string &text, int low, int high) {
  // At most three digits, so stoi cannot overflow; "007" reads as 7.
  if (text.empty() || text.size() > 3 ||
      !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
    return {};
  const int value = std::stoi(text);
  if (value < low || value > high) return {};
  return value;
}

std::string twoDigits(int number) {
  return (number < 10 ? "0" : "") + std::to_string(number);
}

std::optional<std::size_t> sectorBytesOf(const std::string &mode) {
  static const std::pair<const char *, std::size_t> kModes[] = {
      {"AUDIO", 2352},      {"CDG", 2448},        {"MODE1/2048", 2048}, {"MODE1/2352", 2352},
      {"MODE2/2048", 2048}, {"MODE2/2324", 2324}, {"MODE2/2336", 2336}, {"MODE2/2352", 2352},
      {"CDI/2336", 2336},   {"CDI/2352", 2352}};
  for (const auto &[name, bytes] : kModes)
    if (mode == name) return bytes;
  return {};
}

std::string folderOf(const std::string &path) {
  const auto slash = path.find_last_of('/');
  // "a.cue" gives ".", "/x.cue" gives "/", and "/d/x.cue" gives "/d".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// One FILE of the sheet while it is read.
struct FileState {
  std::string path;
  std::uint64_t size = 0;
};

// A track while it is read: where its indexes fall in its file.
struct PendingTrack {
  CueTrack track;
  std::uint32_t pregap = 0;   // PREGAP frames, not in the file
  std::uint32_t postgap = 0;  // POSTGAP frames, not in the file
  // When INDEX 00 is absent, the track has no pregap inside its file.
  std::optional<std::uint32_t> index0;
  std::optional<std::uint32_t> index1;
  // Index in files_ of the FILE that was current when the TRACK line was read.
  std::size_t fileNumber = 0;
};

class CueParser {
 public:
  explicit CueParser(std::string folder) : folder_(std::move(folder)) {}

  Result<CueSheet> parse(const std::string &text);

 private:
  Status onLine(const Line &line, int lineNumber);
  Status onFile(const Line &line);
  Status onTrack(const Line &line);
  Status onIndex(const Line &line);
  Status onGap(const Line &line, bool pre);
  void onText(const Line &line);
  Status finish();
  Status error(int lineNumber, const std::string &what) const;

  std::string folder_;
  CueSheet sheet_;
  std::vector<FileState> files_;
  std::vector<PendingTrack> pending_;
  // Session of the tracks that follow; it starts at 1 and REM SESSION may raise it but never lower
  // it.
  int session_ = 1;
};

Status CueParser::error(int lineNumber, const std::string &what) const {
  return Status::failure(kCueSyntax, "cue sheet line " + std::to_string(lineNumber) + ": " + what);
}

Result<CueSheet> CueParser::parse(const std::string &text) {
  std::string raw;
  int lineNumber = 0;
  for (std::size_t next = 0; nextLine(text, next, raw);) {
    ++lineNumber;
    // A UTF-8 byte order mark is removed from the first line only.
    if (lineNumber == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
    // A NUL would end a CD-Text string early and hand the rest to the next track.
    if (raw.find('\0') != std::string::npos)
      return {CueSheet{}, error(lineNumber, "NUL byte in the sheet")};
    const Line line = splitLine(raw);
    if (line.command.empty()) continue;
    Status status = onLine(line, lineNumber);
    if (!status) {
      // Handlers leave the message empty for a plain bad line, and then the raw line becomes the
      // reason. A missing file keeps its own message, without a line number.
      if (status.code == kCueSyntax)
        status = error(lineNumber, status.message.empty() ? raw : status.message);
      return {CueSheet{}, status};
    }
  }
  if (Status status = finish(); !status) return {CueSheet{}, status};
  return Result<CueSheet>::of(std::move(sheet_));
}

Status CueParser::onLine(const Line &line, int) {
  const std::string &c = line.command;
  if (c == "FILE") return onFile(line);
  if (c == "TRACK") return onTrack(line);
  if (c == "INDEX") return onIndex(line);
  if (c == "PREGAP" || c == "POSTGAP") return onGap(line, c == "PREGAP");
  if (c == "REM") {
    // The only REM that matters is REM SESSION; repeating the current session number is allowed.
    if (line.args.size() >= 2 && upper(line.args[0]) == "SESSION") {
      const auto session = parseNumber(line.args[1], 1, 99);
      if (!session || *session < session_) return Status::failure(kCueSyntax, {});
      session_ = *session;
    }
    return Status::success();
  }
  // onText ignores the commands it does not know, so unknown commands pass without error.
  onText(line);  // other commands (CATALOG, FLAGS, ISRC, ...) do not change the TOC
  return Status::success();
}

Status CueParser::onFile(const Line &line) {
  if (line.args.size() < 2) return Status::failure(kCueSyntax, {});
  // The file type is the last word and the name is the first; any words in between are ignored.
  const std::string type = upper(line.args.back());
  if (type != "BINARY" && type != "MOTOROLA")
    return Status::failure(kCueSyntax, "unsupported file type " + line.args.back());
  const std::string &name = line.args.front();
  if (name.empty()) return Status::failure(kCueSyntax, {});
  FileState file;
  file.path = name.front() == '/' ? name : folder_ + "/" + name;
  struct stat info {};
  // Each file is checked and sized while parsing, because finish needs its byte size.
  if (stat(file.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return Status::failure(kCueMissingFile, "cannot read " + file.path);
  file.size = static_cast<std::uint64_t>(info.st_size);
  files_.push_back(std::move(file));
  return Status::success();
}

Status CueParser::onTrack(const Line &line) {
  // A TRACK line needs a FILE before it.
  if (files_.empty() || line.args.size() != 2) return Status::failure(kCueSyntax, {});
  const auto number = parseNumber(line.args[0], 1, kMaxTracks);
  const std::string mode = upper(line.args[1]);
  const auto bytes = sectorBytesOf(mode);
  if (!number || !bytes) return Status::failure(kCueSyntax, {});
  // The TOC numbers its tracks first to last; a skipped number leaves a
  // descriptor the drive has no address for.
  if (!pending_.empty() && *number != pending_.back().track.number + 1)
    return Status::failure(kCueSyntax, "track " + twoDigits(*number) + " follows track " +
                                           twoDigits(pending_.back().track.number) +
                                           ": tracks must be numbered one after another");
  if (!pending_.empty() && !pending_.back().index1)
    return Status::failure(kCueSyntax, "track without INDEX 01");
  PendingTrack next;
  next.track.number = *number;
  next.track.mode = mode;
  next.track.audio = mode == "AUDIO";
  next.track.sectorBytes = *bytes;
  next.track.session = session_;
  next.track.file = files_.back().path;
  next.fileNumber = files_.size() - 1;
  pending_.push_back(std::move(next));
  return Status::success();
}

Status CueParser::onIndex(const Line &line) {
  if (pending_.empty() || line.args.size() != 2) return Status::failure(kCueSyntax, {});
  const auto index = parseNumber(line.args[0], 0, 99);
  const auto at = parseMsf(line.args[1]);
  if (!index || !at) return Status::failure(kCueSyntax, {});
  PendingTrack &track = pending_.back();
  // A track cannot take INDEX 00 or 01 from a later FILE; higher indexes there are accepted.
  if (track.fileNumber != files_.size() - 1 && *index <= 1)
    return Status::failure(kCueSyntax, "index in another file than its track");
  // The pregap runs from INDEX 00 to INDEX 01, whichever line comes first.
  const auto laterIndex0 = [] {
    return Status::failure(kCueSyntax, "INDEX 00 later than INDEX 01 of its track");
  };
  if (*index == 0) {
    if (track.index1 && *at > *track.index1) return laterIndex0();
    track.index0 = *at;
  }
  if (*index == 1) {
    if (track.index0 && *track.index0 > *at) return laterIndex0();
    track.index1 = *at;
  }
  return Status::success();
}

Status CueParser::onGap(const Line &line, bool pre) {
  if (pending_.empty() || line.args.size() != 1) return Status::failure(kCueSyntax, {});
  const auto frames = parseMsf(line.args[0]);
  if (!frames) return Status::failure(kCueSyntax, {});
  (pre ? pending_.back().pregap : pending_.back().postgap) = *frames;
  return Status::success();
}

void CueParser::onText(const Line &line) {
  if (line.args.empty()) return;
  // Text before the first TRACK belongs to the disc, and text after it belongs to the latest
  // track.
  CdTextFields &fields = pending_.empty() ? sheet_.text : pending_.back().track.text;
  const std::string &value = line.args.front();
  const std::string &c = line.command;
  if (c == "TITLE") fields.title = value;
  if (c == "PERFORMER") fields.performer = value;
  if (c == "SONGWRITER") fields.songwriter = value;
  if (c == "COMPOSER") fields.composer = value;
  if (c == "ARRANGER") fields.arranger = value;
  if (c == "MESSAGE") fields.message = value;
}

// Places the tracks on the disc: files follow each other, PREGAP and POSTGAP
// add frames that no file holds, and a new session starts after its gap.
// Addresses are summed in 64 bits and must fit an MSF address, lead-in counted.
Status CueParser::finish() {
  if (pending_.empty()) return Status::failure(kCueSyntax, "cue sheet has no tracks");
  if (!pending_.back().index1) return Status::failure(kCueSyntax, "track without INDEX 01");
  const auto tooLong = [] {
    return Status::failure(kCueSyntax, "the disc is longer than an MSF address can hold");
  };
  // 1,151,999 - 150 = 1,151,849, the last disc address before the lead-in is added.
  constexpr std::uint64_t kLastAddress = kMaxMsfFrames - kLeadInFrames;
  std::vector<std::uint64_t> discBase(files_.size());
  std::uint64_t fileFrames = 0;
  for (std::size_t f = 0; f < files_.size(); ++f) {
    discBase[f] = fileFrames;
    // The file's length in frames, counted in the sector size of its tracks.
    const std::uint64_t bytes = files_[f].size;
    std::uint64_t offset = 0;
    std::uint32_t lastIndex = 0;
    // Frames before a file's first index are counted as 2352-byte audio frames.
    std::size_t lastBytes = kAudioFrameBytes;
    // Frames from one track's INDEX 01 to the next track's first index take the earlier track's
    // sector size, and the pregap frames take the new track's. For example, MODE1/2048 at
    // 00:00:00, then AUDIO with INDEX 00 at 00:10:00 and INDEX 01 at 00:12:00, puts the second
    // track at 750*2048 + 150*2352 = 1,888,800 bytes.
    for (PendingTrack &p : pending_) {
      if (p.fileNumber != f) continue;
      // The track's first index is INDEX 00 when it has one.
      const std::uint32_t first = p.index0.value_or(*p.index1);
      if (first < lastIndex) return Status::failure(kCueSyntax, "indexes out of order");
      offset += std::uint64_t(first - lastIndex) * lastBytes;
      offset += std::uint64_t(*p.index1 - first) * p.track.sectorBytes;
      p.track.fileOffset = offset;
      lastIndex = *p.index1;
      lastBytes = p.track.sectorBytes;
    }
    if (offset > bytes) return Status::failure(kCueSyntax, "index beyond the end of its file");
    // Frames of the file are INDEX 01 of its last track plus the whole sectors after it, in that
    // track's size; a partial sector at the end is dropped.
    fileFrames += lastIndex + (bytes - offset) / lastBytes;
    if (fileFrames > kLastAddress) return tooLong();
  }
  std::vector<std::uint64_t> starts(pending_.size());
  std::uint64_t shift = 0;  // frames no file holds, before the current point
  int session = 1;
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    PendingTrack &p = pending_[i];
    if (p.track.session != session) {
      // Each session step adds 11400 frames, so going from session 1 to 3 adds 22800.
      shift += std::uint64_t(kSessionGapFrames) * std::uint64_t(p.track.session - session);
      session = p.track.session;
    }
    shift += p.pregap;
    // The start adds up the file's base, INDEX 01 and every gap so far, including this track's own
    // pregap.
    starts[i] = discBase[p.fileNumber] + *p.index1 + shift;
    // A postgap moves only the tracks after this one.
    shift += p.postgap;
  }
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    PendingTrack &p = pending_[i];
    const bool lastOfFile = i + 1 == pending_.size() || pending_[i + 1].fileNumber != p.fileNumber;
    std::uint64_t end = 0;  // disc address where the track's own frames end
    if (lastOfFile) {
      const FileState &file = files_[p.fileNumber];
      // The last track of a file runs to the end of the file's whole sectors, plus its postgap.
      end = starts[i] + (file.size - p.track.fileOffset) / p.track.sectorBytes + p.postgap;
    }
    // Within a session a track runs up to the next track's INDEX 01, so the next pregap counts as
    // part of it.
    if (i + 1 < pending_.size() && pending_[i + 1].track.session == p.track.session)
      end = starts[i + 1];
    else if (!lastOfFile)
      end = starts[i + 1] - pending_[i + 1].pregap -
            std::uint64_t(kSessionGapFrames) *
                std::uint64_t(pending_[i + 1].track.session - p.track.session);
    // A track must hold at least one frame.
    if (end <= starts[i]) return Status::failure(kCueSyntax, "track without frames");
    // Checking against the last address also keeps the 32-bit casts below from cutting off bits.
    if (end > kLastAddress) return tooLong();
    p.track.start = static_cast<std::uint32_t>(starts[i]);
    p.track.frames = static_cast<std::uint32_t>(end - starts[i]);
    sheet_.tracks.push_back(p.track);
  }
  // The lead-out is where the last track's frames end.
  sheet_.leadOut = sheet_.tracks.back().start + sheet_.tracks.back().frames;
  return Status::success();
}

}  // namespace

bool CdTextFields::empty() const {
  return title.empty() && performer.empty() && songwriter.empty() && composer.empty() &&
         arranger.empty() && message.empty();
}

bool CueSheet::hasCdText() const {
  if (!text.empty()) return true;
  return std::any_of(tracks.begin(), tracks.end(),
                     [](const CueTrack &t) { return !t.text.empty(); });
}

std::vector<std::uint32_t> CueSheet::tocOffsets() const {
  std::vector<std::uint32_t> offsets;
  // For example, a track at disc address 0 gives offset 150.
  for (const CueTrack &track : tracks) offsets.push_back(track.start + kLeadInFrames);
  offsets.push_back(leadOut + kLeadInFrames);
  return offsets;
}

Result<CueSheet> parseCueText(const std::string &text, const std::string &folder) {
  Result<CueSheet> result = CueParser(folder).parse(text);
  return result;
}

Result<CueSheet> parseCueSheet(const std::string &cuePath) {
  std::ifstream in(cuePath, std::ios::binary);
  if (!in) return Result<CueSheet>::failure(kCueUnreadable, "cannot open " + cuePath);
  // Read in pieces: the sheet is read on every drive command, and a
  // buffer of the largest size each time costs more than the parse.
  std::string text;
  char piece[16384];
  // Reads 16 KiB at a time until end of file or until the text passes 1 MiB, so at most one piece
  // is read past the limit. A file of exactly 1 MiB is still accepted.
  while (text.size() <= kMaxCueBytes) {
    in.read(piece, sizeof piece);
    text.append(piece, static_cast<std::size_t>(in.gcount()));
    // The stream fails on the short read at end of file; that piece has already been appended.
    if (!in) break;
  }
  if (text.empty()) return Result<CueSheet>::failure(kCueUnreadable, cuePath + " is empty");
  if (text.size() > kMaxCueBytes)
    return Result<CueSheet>::failure(kCueSyntax, cuePath + " is too large for a cue sheet");
  Result<CueSheet> result = parseCueText(text, folderOf(cuePath));
  // The path is set on the returned sheet whether or not the parse succeeded.
  result.value.path = cuePath;
  return result;
}

}  // namespace varelune::cdrom
