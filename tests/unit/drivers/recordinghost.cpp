/*
 * A fake host for the driver tests that logs each call as text, with paths shown relative to its
 * temporary root. Its encoder and decoder routines read their input and write a marked output, so
 * the drivers' checks on files behave as they would with real encoders. The failing and
 * leavesEmptyOutput lists shape each routine's result. pressStop reaches the run's outcome through
 * the pointer kept from BeginConversion until EndConversion, so a stop works only between those
 * two calls.
 */
#include "tests/unit/drivers/recordinghost.h"

#include "platform/shell/commandline.h"
#include "tests/support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace drivers_test {

// The completion notice text, shown only when a run ends Completed; endNotices counts it.
const QString RecordingHost::kEndNotice =
    QString::fromUtf8("檔案轉換成功，您可以開啟轉換後的檔案並聆聽轉換後的效果！");
// The notice a failing routine shows itself while failWithOwnNotice is on.
const QString RecordingHost::kOwnNotice =
    QString::fromUtf8("Varelune 2005 無法讀取來源檔案，請確定清單中是否有載入檔案...");

// Only "in" is created here; the output folder is made later by MakeOutputFolder, so tests see
// whether the driver asked for it.
RecordingHost::RecordingHost() {
  QDir(root_.path()).mkpath(QStringLiteral("in"));
  outputFolder = path(QStringLiteral("/out"));
}

// Parent folders are created first, so nested relative paths work.
void RecordingHost::addSource(const QString &relative, const QByteArray &content) {
  QDir().mkpath(QFileInfo(path(relative)).absolutePath());
  testing_support::writeFile(path(relative), content);
  addRowWithoutFile(relative);
}

void RecordingHost::addRowWithoutFile(const QString &relative) {
  // A row's text is the full real path, subItem1 starts as the bare file name, and tag starts
  // empty.
  rows.push_back({path(relative), QFileInfo(relative).fileName(), QString()});
}

// Rows out of range read as empty text rather than failing.
QString RecordingHost::itemText(int row) const {
  return validRow(row) ? rows[row].text : QString();
}
QString RecordingHost::subItem1(int row) const {
  return validRow(row) ? rows[row].subItem1 : QString();
}
QString RecordingHost::tag(int row) const {
  return validRow(row) ? rows[row].tag : QString();
}

// The write is logged even for an invalid row, but only a valid row is changed.
void RecordingHost::setSubItem1(int row, const QString &text) {
  calls << QStringLiteral("setSubItem1(%1,%2)").arg(row).arg(shown(text));
  if (validRow(row)) rows[row].subItem1 = text;
}

void RecordingHost::setTag(int row, const QString &text) {
  calls << QStringLiteral("setTag(%1,%2)").arg(row).arg(shown(text));
  if (validRow(row)) rows[row].tag = text;
}

// onPump lets a test act between items, for example to press stop.
void RecordingHost::pumpMessages() {
  calls << QStringLiteral("pump");
  if (onPump) onPump();
}

void RecordingHost::MakeOutputFolder() {
  calls << QStringLiteral("MakeOutputFolder");
  // mkdir creates one level only, and nothing is made when the folder setting is empty.
  if (!outputFolder.isEmpty()) QDir().mkdir(outputFolder);
}

varelune::drivers::RunContext RecordingHost::context() {
  return {*this, *this, *this, {target, outputFolder, deleteTemp, id3, texts}};
}

// The outcome pointer is kept so pressStop can mark it stopped; cancelled_ is reset at the start
// of each run.
void RecordingHost::BeginConversion(varelune::drivers::RunOutcome &outcome) {
  calls << QStringLiteral("BeginConversion");
  cancelled_ = false;
  outcome_ = &outcome;
}

void RecordingHost::EndConversion(const varelune::drivers::RunOutcome &outcome) {
  // Indexed by the RunEnd value, so this order must match the enum's.
  static const char *const kNames[] = {"Completed", "Failed", "Stopped"};
  lastEnd = outcome.end();
  lastMade = outcome.made();
  calls
      << QStringLiteral("EndConversion(%1)").arg(QLatin1String(kNames[static_cast<int>(lastEnd)]));
  if (lastEnd == RunEnd::Completed) ShowTrayBalloon(kEndNotice, QStringLiteral("Varelune 2005"));
  outcome_ = nullptr;
}

// cancelled() reports true from now on, while the outcome is marked only when a run is in
// progress.
void RecordingHost::pressStop() {
  cancelled_ = true;
  calls << QStringLiteral("stop");
  // As the window's stop: the run's outcome is stopped from now on.
  if (outcome_) outcome_->stop();
}

int RecordingHost::endNotices() const {
  return static_cast<int>(notices.count(kEndNotice));
}

void RecordingHost::setStopEnabled(bool enabled) {
  stopEnabled_ = enabled;
  calls << QStringLiteral("setStopEnabled(%1)").arg(enabled ? 1 : 0);
}

// The routine fails when its name is in failing or its input is empty or cannot be read. On
// failure it writes nothing, so a file already at the output's name is left as it was. On success
// it writes the routine's name, "<-", the input and 64 dots, which tests check with startsWith.
// afterRoutine runs in both cases.
StepResult RecordingHost::routine(const QString &name, const QString &in, const QString &out) {
  calls << QStringLiteral("%1(%2,%3)").arg(name, shown(in), shown(out));
  StepResult result = StepResult::done();
  const QByteArray input = testing_support::readFile(in);
  if (failing.contains(name) || input.isEmpty()) {
    if (failWithOwnNotice) ShowTrayBalloon(kOwnNotice, QStringLiteral("Varelune 2005"));
    result = StepResult::failed(failWithOwnNotice);
  } else {
    // A WAV header's worth and more, so that a decoded file has audio.
    QByteArray bytes = leavesEmptyOutput.contains(name)
                           ? QByteArray()
                           : name.toUtf8() + "<-" + input + QByteArray(64, '.');
    testing_support::writeFile(out, bytes);
  }
  if (afterRoutine) afterRoutine(name, shown(in));
  return result;
}

// Each routine forwards to routine with its own name as the text logged and written.
#define VARELUNE_ENCODER(Name)                                            \
  StepResult RecordingHost::Name(const QString &in, const QString &out) { \
    return routine(QStringLiteral(#Name), in, out);                       \
  }
VARELUNE_ENCODER(EncodeMp3)
VARELUNE_ENCODER(EncodeApe)
VARELUNE_ENCODER(EncodeMpc)
VARELUNE_ENCODER(EncodeOgg)
VARELUNE_ENCODER(EncodeFlac)
VARELUNE_ENCODER(EncodeAac)
VARELUNE_ENCODER(EncodeWv)
VARELUNE_ENCODER(EncodeTta)
VARELUNE_ENCODER(EncodeOfr)
VARELUNE_ENCODER(EncodeWma)
VARELUNE_ENCODER(EncodeShn)
VARELUNE_ENCODER(EncodePac)
VARELUNE_ENCODER(DecodeToWav)
#undef VARELUNE_ENCODER

StepResult RecordingHost::DecompressApe(const QString &apeFile, const QString &wavFile) {
  // The ape routine never shows the host's own notice; the setting is restored afterwards for the
  // routines that follow.
  bool saved = failWithOwnNotice;
  failWithOwnNotice = false;  // the wrapper shows nothing
  const StepResult result = routine(QStringLiteral("DecompressApe"), apeFile, wavFile);
  failWithOwnNotice = saved;
  return result;
}

// Reads the input from args[1] and writes the output to the last argument, which fits every
// outside decoder line used in the tests. Any lpac program, or a line with fewer than three
// arguments, fails before reading anything.
StepResult RecordingHost::RunAndWait(const varelune::CommandLine &commandLine) {
  calls << QStringLiteral("RunAndWait(%1)").arg(shown(commandLine.display()));
  const QStringList args = commandLine.arguments();
  // lpac is not on this system.
  if (commandLine.program().endsWith(QLatin1String("/lpac")) || args.size() < 3)
    return StepResult::failed();
  if (failing.contains(QStringLiteral("RunAndWait"))) return StepResult::failed();
  const QByteArray input = testing_support::readFile(args[1]);
  if (input.isEmpty()) return StepResult::failed();
  testing_support::writeFile(args.last(), "decoded<-" + input + QByteArray(64, '.'));
  if (afterRoutine) afterRoutine(QStringLiteral("RunAndWait"), shown(args[1]));
  return StepResult::done();
}

// Appends "TAG" to the end of the file, and returns false when the file cannot be opened for
// appending.
bool RecordingHost::WriteID3v1Tag(const QString &file, const QString &title, const QString &artist,
                                  const QString &album, const QString &year, const QString &comment,
                                  std::uint8_t genre) {
  calls << QStringLiteral("WriteID3v1Tag(%1,%2,%3,%4,%5,%6,%7)")
               .arg(shown(file), title, artist, album, year, comment)
               .arg(genre);
  QFile f(file);
  if (!f.open(QIODevice::Append)) return false;
  f.write("TAG");
  return true;
}

std::uint8_t RecordingHost::GenreIndex(const QString &name) const {
  // Only "Rock" is known, as 17; every other name gives 255.
  return name == QLatin1String("Rock") ? 17 : 255;
}

// Only the message is kept, in order; the title is dropped.
void RecordingHost::ShowTrayBalloon(const QString &message, const QString &title) {
  Q_UNUSED(title);
  notices << message;
}

}  // namespace drivers_test
