/*
 * Wraps the APE codec library for one APE file and one WAV file. The tag properties are kept as
 * fixed-width, space-padded texts and are converted to and from the 128-byte ID3v1TagRecord
 * through the ANSI code page. Verify, Decompress and Compress all go through RunOperation.
 * RunOperation checks the files, points the global progress hook at this instance and hands the
 * library pointers to m_lPercentDone and m_lKillFlag. The library's progress calls come back
 * through ApeProgressCallback to RaiseProgress and the Progress signal, where a handler can set
 * the kill flag. Failures are never thrown: each one overwrites a single process-wide last-error
 * record.
 */
#include "common/cmacaudiosimple.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstring>

#include "platform/ape/macdll.h"
#include "platform/base/codepage.h"
#include "platform/base/pendingfile.h"

namespace varelune {

namespace {

// Widths of the record's text fields. The comment field is 29 wide because the record's Track byte
// follows it.
constexpr int kTitleWidth = 30;
constexpr int kArtistWidth = 30;
constexpr int kAlbumWidth = 30;
constexpr int kYearWidth = 4;
constexpr int kCommentWidth = 29;

// The wrapper's own error codes, which MacErrorFor maps to numbers 53, 58, 1030 and 1031. The
// library returns 4000 when the kill flag stops it; that code is not recorded as an error.
constexpr qint32 kOwnInputMissing = 1;
constexpr qint32 kOwnOutputExists = 2;
constexpr qint32 kOwnOperationRunning = 3;
constexpr qint32 kOwnBadLevel = 4;
constexpr qint32 kLibraryStopped = 4000;

// Shared by every instance: gLastError holds only the latest failure, and gApeProgressTarget is a
// guarded pointer that becomes null when its instance is destroyed.
MacErrorRecord gLastError;
QPointer<cMACAudioSimple> gApeProgressTarget;

// Decodes all width bytes, padding and any NULs included; the getters later cut at the first NUL.
QString ansiField(const char *bytes, int width) {
  return varelune::fromAnsi(QByteArray(bytes, width));
}

// The ANSI bytes of a field with its padding, at most maxBytes of them; a
// double-byte character is not split (half a character would reach the tag
// as a broken one).
QByteArray ansiArgument(const QString &field, int maxBytes) {
  return varelune::toAnsi(field, maxBytes);
}

// Paths go to the library in Qt's local 8-bit file-name encoding.
QByteArray pathArgument(const QString &path) {
  return QFile::encodeName(path);
}

}  // namespace

cMACAudioSimple::cMACAudioSimple(QObject *parent) : QObject(parent) {
  // Starts from an empty record, so each text field starts at its full width.
  FieldsFromRecord(ID3v1TagRecord{});
}

cMACAudioSimple::~cMACAudioSimple() = default;

// Cuts at the first NUL, then trims blanks: "Abc  \0xy" gives "Abc".
QString cMACAudioSimple::TrimNull(const QString &text) {
  const int nul = text.indexOf(QChar(0));
  return (nul < 0 ? text : text.left(nul)).trimmed();
}

void cMACAudioSimple::SetField(QString &field, int width, const QString &text) {
  // Cuts or pads to exactly width characters: with width 4, "20051" gives "2005" and "99" gives
  // "99  ".
  field = text.left(width).leftJustified(width, QLatin1Char(' '));
}

QString cMACAudioSimple::Album() const {
  return TrimNull(m_sAlbum);
}
void cMACAudioSimple::setAlbum(const QString &sAlbum) {
  SetField(m_sAlbum, kAlbumWidth, sAlbum);
}
QString cMACAudioSimple::Title() const {
  return TrimNull(m_sTitle);
}
void cMACAudioSimple::setTitle(const QString &sTitle) {
  SetField(m_sTitle, kTitleWidth, sTitle);
}
QString cMACAudioSimple::Artist() const {
  return TrimNull(m_sArtist);
}
void cMACAudioSimple::setArtist(const QString &sArtist) {
  SetField(m_sArtist, kArtistWidth, sArtist);
}
QString cMACAudioSimple::Year() const {
  return TrimNull(m_sYear);
}
void cMACAudioSimple::setYear(const QString &sYear) {
  SetField(m_sYear, kYearWidth, sYear);
}
QString cMACAudioSimple::Comment() const {
  return TrimNull(m_sComment);
}
void cMACAudioSimple::setComment(const QString &sComment) {
  SetField(m_sComment, kCommentWidth, sComment);
}
quint8 cMACAudioSimple::Track() const {
  return m_bTrack;
}
void cMACAudioSimple::setTrack(quint8 bTrack) {
  m_bTrack = bTrack;
}
quint8 cMACAudioSimple::Genre() const {
  return m_bGenre;
}
void cMACAudioSimple::setGenre(quint8 bGenre) {
  m_bGenre = bGenre;
}

void cMACAudioSimple::FieldsFromRecord(const ID3v1TagRecord &record) {
  m_sTitle = ansiField(record.Title, kTitleWidth);
  m_sArtist = ansiField(record.Artist, kArtistWidth);
  m_sAlbum = ansiField(record.Album, kAlbumWidth);
  m_sYear = ansiField(record.Year, kYearWidth);
  m_sComment = ansiField(record.Comment, kCommentWidth);
  m_bTrack = record.Track;
  m_bGenre = record.Genre;
}

// The record is zero-filled first, so Header stays zero and a field whose ANSI bytes are shorter
// than its width keeps zeros after them.
ID3v1TagRecord cMACAudioSimple::RecordFromFields() const {
  ID3v1TagRecord record{};
  auto put = [](char *target, int width, const QString &field) {
    const QByteArray bytes = varelune::toAnsi(field, width);
    // Copies only the bytes toAnsi returned, capped at the field's width, so no field overruns
    // into the next.
    std::memcpy(target, bytes.constData(), std::size_t(bytes.size()));
  };
  put(record.Title, kTitleWidth, m_sTitle);
  put(record.Artist, kArtistWidth, m_sArtist);
  put(record.Album, kAlbumWidth, m_sAlbum);
  put(record.Year, kYearWidth, m_sYear);
  put(record.Comment, kCommentWidth, m_sComment);
  record.Track = m_bTrack;
  record.Genre = m_bGenre;
  return record;
}

void cMACAudioSimple::ReadID3Tag() {
  ID3v1TagRecord record = RecordFromFields();
  // The library reads into a record pre-filled from the current fields. A non-zero result resets
  // every field to an empty record rather than keeping the old values.
  if (macdll::GetID3Tag(pathArgument(m_sApeFileName).constData(), &record) == 0) {
    FieldsFromRecord(record);
  } else {
    FieldsFromRecord(ID3v1TagRecord{});
  }
}

void cMACAudioSimple::ApplyID3Tag() {
  if (!FileIsThere(m_sApeFileName)) {
    RaiseMacError(kOwnInputMissing, false);
    return;
  }
  // Title, artist and album are passed as at most 29 bytes, the comment as 28 and the year as 4,
  // with their padding; genre and track are passed as pointers to local copies.
  const QByteArray title = ansiArgument(m_sTitle, 29);
  const QByteArray artist = ansiArgument(m_sArtist, 29);
  const QByteArray album = ansiArgument(m_sAlbum, 29);
  const QByteArray comment = ansiArgument(m_sComment, 28);
  const QByteArray year = ansiArgument(m_sYear, 4);
  const quint8 genre = m_bGenre;
  const quint8 track = m_bTrack;
  macdll::TagFileSimple(pathArgument(m_sApeFileName).constData(), artist.constData(),
                        album.constData(), title.constData(), comment.constData(), &genre,
                        year.constData(), &track, 1, 0);
}

void cMACAudioSimple::RemoveID3Tag() {
  // A missing or hidden file records code 1 (number 53) and nothing reaches the library.
  if (!FileIsThere(m_sApeFileName)) {
    RaiseMacError(kOwnInputMissing, false);
    return;
  }
  macdll::RemoveTag(pathArgument(m_sApeFileName).constData());
}

void cMACAudioSimple::ShowInfoDialog(quintptr hwnd) {
  if (!FileIsThere(m_sApeFileName)) {
    RaiseMacError(kOwnInputMissing, false);
    return;
  }
  macdll::ShowFileInfoDialog(pathArgument(m_sApeFileName).constData(), hwnd);
}

float cMACAudioSimple::PercentDone() const {
  // The library counts in hundred-thousandths of the whole: 50000 gives 0.5.
  return float(m_lPercentDone) / 100000.0f;
}

void cMACAudioSimple::Cancel() {
  // Only while an operation runs; the library reads the flag through the pointer RunOperation gave
  // it.
  if (m_bProcessing) m_lKillFlag = 1;
}

bool cMACAudioSimple::Processing() const {
  return m_bProcessing;
}

QString cMACAudioSimple::ApeFileName() const {
  return m_sApeFileName;
}

void cMACAudioSimple::setApeFileName(const QString &sFileName) {
  // The fields are cleared before the name changes, so a file that is not there leaves empty
  // fields rather than the previous file's tag.
  FieldsFromRecord(ID3v1TagRecord{});
  m_sApeFileName = sFileName;
  if (FileIsThere(sFileName)) ReadID3Tag();
}

QString cMACAudioSimple::WavFileName() const {
  return m_sWavFileName;
}
void cMACAudioSimple::setWavFileName(const QString &sFileName) {
  m_sWavFileName = sFileName;
}

qint32 cMACAudioSimple::MACDLLVersionNumber() const {
  return macdll::GetVersionNumber();
}

qint32 cMACAudioSimple::CompressionLevel() const {
  return m_eCompressionLevel;
}

void cMACAudioSimple::setCompressionLevel(qint32 eLevel) {
  // Any other value records error 1031 and keeps the current level, 2000 on a new instance.
  if (eLevel == 1000 || eLevel == 2000 || eLevel == 3000 || eLevel == 4000) {
    m_eCompressionLevel = eLevel;
  } else {
    RaiseMacError(kOwnBadLevel, false);
  }
}

bool cMACAudioSimple::Verify() {
  return RunOperation(Operation::Verify);
}
bool cMACAudioSimple::Decompress() {
  return RunOperation(Operation::Decompress);
}
bool cMACAudioSimple::Compress() {
  return RunOperation(Operation::Compress);
}

bool cMACAudioSimple::RunOperation(Operation operation) {
  // Only one operation at a time per instance; a call made while one runs records number 1030.
  if (m_bProcessing) {
    RaiseMacError(kOwnOperationRunning, false);
    return false;
  }
  const bool apeThere = FileIsThere(m_sApeFileName);
  // An output that is the input itself is refused whatever the holder asked.
  const bool outputRefused =
      !replaceExistingOutput_ || base::isSameFile(pathArgument(m_sApeFileName).toStdString(),
                                                  pathArgument(m_sWavFileName).toStdString());
  switch (operation) {
    case Operation::Compress:
      // Compress tests its output before its input; Decompress tests its input first.
      if (apeThere && outputRefused) return RaiseMacError(kOwnOutputExists, false), false;
      if (!FileIsThere(m_sWavFileName)) return RaiseMacError(kOwnInputMissing, false), false;
      break;
    case Operation::Decompress:
      if (!apeThere) return RaiseMacError(kOwnInputMissing, false), false;
      if (FileIsThere(m_sWavFileName) && outputRefused)
        return RaiseMacError(kOwnOutputExists, false), false;
      break;
    case Operation::Verify:
      if (!apeThere) return RaiseMacError(kOwnInputMissing, false), false;
      break;
  }

  // The flags and counters are reset before the call, so a kill flag left set by an earlier Cancel
  // does not stop this run.
  m_bProcessing = true;
  HookApeProgress(this);
  m_lPercentDone = 0;
  m_lKillFlag = 0;
  const QByteArray ape = pathArgument(m_sApeFileName);
  const QByteArray wav = pathArgument(m_sWavFileName);
  const auto existing =
      replaceExistingOutput_ ? macdll::ExistingOutput::Replace : macdll::ExistingOutput::Refuse;
  int result = 0;
  switch (operation) {
    case Operation::Compress:
      result = macdll::CompressFile(wav.constData(), ape.constData(), m_eCompressionLevel,
                                    &m_lPercentDone, m_lProgressCallback, &m_lKillFlag, existing);
      break;
    case Operation::Decompress:
      result = macdll::DecompressFile(ape.constData(), wav.constData(), &m_lPercentDone,
                                      m_lProgressCallback, &m_lKillFlag, existing);
      break;
    case Operation::Verify:
      result =
          macdll::VerifyFile(ape.constData(), &m_lPercentDone, m_lProgressCallback, &m_lKillFlag);
      break;
  }
  const bool succeeded = result == 0;
  // A stop (4000) still returns false but leaves the last error as it was.
  if (!succeeded && result != kLibraryStopped) RaiseMacError(result, true);
  // Processing is cleared before Complete is emitted, so a Complete handler can start the next
  // operation on this instance.
  m_bProcessing = false;
  emit Complete();
  return succeeded;
}

void cMACAudioSimple::SetProgressCallback(ProgressCallback address) {
  m_lProgressCallback = address;
}

void cMACAudioSimple::setReplaceExistingOutput(bool replace) {
  replaceExistingOutput_ = replace;
}

void cMACAudioSimple::RaiseProgress(qint32 value) {
  const float nPercentDone = float(value) / 100000.0f;
  bool bCancel = false;
  emit Progress(nPercentDone, bCancel);
  // A handler that sets bCancel raises the kill flag; the library sees it on its next check.
  if (bCancel) m_lKillFlag = 1;
}

bool cMACAudioSimple::FileIsThere(const QString &path) {
  // Empty paths, folders and names starting with "." all count as absent: "x/.a.ape" is never
  // opened.
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  return info.exists() && info.isFile() && !info.fileName().startsWith(QLatin1Char('.'));
}

MacErrorRecord cMACAudioSimple::MacErrorFor(qint32 code, bool libraryCode) {
  MacErrorRecord record;
  if (!libraryCode) {
    switch (code) {
      case kOwnInputMissing:
        record = {53, QStringLiteral("Input file not found."), {}};
        break;
      case kOwnOutputExists:
        record = {58, QStringLiteral("Output file already exists"), {}};
        break;
      case kOwnOperationRunning:
        record = {1030, QStringLiteral("Existing operation in progress"), {}};
        break;
      case kOwnBadLevel:
        record = {1031, QStringLiteral("Incorrect compression level"), {}};
        break;
      default:
        record = {code, MacErrorText(code), {}};
    }
  } else {
    // Library codes get bit 4096 set: 1002 becomes 5098, while 6000 already has that bit and stays
    // 6000.
    record = {code | 4096, MacErrorText(code), {}};
  }
  // Source is the executable's base name followed by ".cMACAudio".
  record.Source = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                  QStringLiteral(".cMACAudio");
  return record;
}

void cMACAudioSimple::RaiseMacError(qint32 code, bool libraryCode) {
  gLastError = MacErrorFor(code, libraryCode);
}

MacErrorRecord cMACAudioSimple::LastError() {
  return gLastError;
}
void cMACAudioSimple::ClearLastError() {
  gLastError = {};
}

QString cMACAudioSimple::MacErrorText(qint32 code) {
  struct Row {
    qint32 code;
    const char *text;
  };
  static const Row kRows[] = {
      {1000, "I/O read error"},
      {1001, "I/O write error"},
      {1002, "Invalid input file"},
      {1003, "Invalid output file"},
      {1004, "Input file too large"},
      {1005, "Input file has unsupported bit depth"},
      {1006, "Input file has unsupported sample rate"},
      {1007, "Input file has unsupported channel count"},
      {1008, "Input file too small"},
      {1009, "Invalid checksum"},
      {1010, "Error decompressing frame"},
      {1011, "Cannot initialize UnMac.DLL"},
      {1012, "Invalid function parameter"},
      {1013, "Unsupported file type"},
      {1014, "Unsupported file version"},
      {2000, "Insufficient memory"},
      {3000, "Error loading MAC.DLL"},
      {3001, "Error loading MACInfo.DLL"},
      {3002, "Error loading UnMac.DLL"},
      {4000, "User stopped processing"},
      {4001, "Skipped"},
      {5000, "Bad Parameter"},
      {6000, "Too much data for APE Compress"},
      {-1, "Undefined error"},
  };
  // A linear search; a code missing from the table gets the generic unknown text.
  for (const Row &row : kRows) {
    if (row.code == code) return QString::fromLatin1(row.text);
  }
  return QStringLiteral("Unrecognised/Unknown error");
}

void HookApeProgress(cMACAudioSimple *instance) {
  gApeProgressTarget = instance;
  // Only a non-null instance gets the callback; passing null just clears the target.
  if (instance != nullptr) instance->SetProgressCallback(&ApeProgressCallback);
}

void ApeProgressCallback(std::int32_t value) {
  // The library expects a normal return whatever a handler does.
  try {
    // Once the instance is destroyed the guarded pointer reads null and the call does nothing.
    if (cMACAudioSimple *target = gApeProgressTarget.data()) target->RaiseProgress(value);
  } catch (...) {
  }
}

}  // namespace varelune
