/*
 * Tests the local xmcd file database. Entries are stored in category folders, in range files named
 * by the first byte of the disc id. The fixture writes such files into a temporary folder and
 * points ClientSettings at it. queryLocalFiles then fills a LookupResult and reports errors and
 * chooser requests to a RecordingObserver. findRangeFile, readLocalEntry and readLocalQueryLine
 * are also tested directly, covering the same file layout, line endings, repeated DTITLE lines and
 * code pages.
 */
#include "discora/cddb/localdb.h"

#include "platform/base/codepage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/unit/discora/cddb/recorder.h"

using namespace varelune::cddb;

namespace {

// Each entry opens with a #FILENAME= line naming the id and closes with PLAYORDER=. A lookup
// treats an entry without that closing line as unfinished.
QStringList entry(const QString &id, const QString &revision, const QStringList &body) {
  QStringList lines{QStringLiteral("#FILENAME=") + id, QStringLiteral("# xmcd"),
                    QStringLiteral("#"), QStringLiteral("# Revision: ") + revision,
                    QStringLiteral("DISCID=") + id};
  lines += body;
  lines.append(QStringLiteral("PLAYORDER="));
  return lines;
}

// Each test gets a fresh temporary folder, and the local database is switched on in SetUp, so one
// test's files never reach another.
class LocalDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    settings_.localFolder = root_.path();
    settings_.queryLocalDatabase = true;
  }

  // Writes a range file under category/name, creating the category folder first. A separator
  // follows every line, including the last, and `lineEnd` lets a test use CRLF files.
  void writeRange(const QString &category, const QString &name, const QStringList &lines,
                  const char *lineEnd = "\n") {
    ASSERT_TRUE(QDir(root_.path()).mkpath(category));
    QFile file(QDir(root_.path()).filePath(category + u'/' + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write((lines.join(QString::fromLatin1(lineEnd)) + QString::fromLatin1(lineEnd)).toUtf8());
  }

  // Only mediaId is set before the query, so every other field of the result comes from the files.
  LookupResult lookup(const QString &discId) {
    LookupResult result;
    result.mediaId = discId;
    queryLocalFiles(settings_, result, observer_);
    return result;
  }

  QTemporaryDir root_;
  ClientSettings settings_;
  RecordingObserver observer_;
};

// An entry with a different id in the same range, placed first or last in a file, so a lookup must
// skip past it.
const QStringList kOther =
    entry(QStringLiteral("70000001"), QStringLiteral("1"),
          {QStringLiteral("DTITLE=Other / Disc"), QStringLiteral("TTITLE0=Other")});

}  // namespace

// Language 7 falls back to the English text, just like 0. The error number stays 8885 whichever
// language the message uses.
TEST_F(LocalDatabase, MissingFolderIsError8885InTheLanguage) {
  const struct {
    QString folder;
    qint32 language;
    QString message;
  } rows[] = {
      {QString(), 0, QStringLiteral("The folder for local database does not exist!")},
      {QStringLiteral("/nonexistent/cddb"), 7,
       QStringLiteral("The folder for local database does not exist!")},
      {QStringLiteral("/nonexistent/cddb"), 1,
       QStringLiteral("Der angegebene Ordner für die lokale Datenbank existiert nicht!")},
      {QStringLiteral("/nonexistent/cddb"), 2,
       QStringLiteral("Le répertoire de la base de donnée locale n'existe pas!")},
  };
  // A fresh observer per row keeps the single-error count per row, while settings_ carries over
  // and is overwritten each time.
  for (const auto &row : rows) {
    RecordingObserver observer;
    settings_.localFolder = row.folder;
    settings_.language = row.language;
    LookupResult result;
    result.mediaId = QStringLiteral("7a0a1b0c");
    queryLocalFiles(settings_, result, observer);
    ASSERT_EQ(observer.errors.size(), 1);
    EXPECT_EQ(observer.errors.first().first, 8885);
    EXPECT_EQ(observer.errors.first().second, row.message);
    EXPECT_EQ(result.matchCode, MatchCode::None);
  }
}

// The range covers only the first two hex digits: 8fffffff is in 80to8f. A name with a suffix like
// "00to0f.txt" is not a range file, and non-hex or empty ids find nothing.
TEST_F(LocalDatabase, RangeFileCoversTheFirstByte) {
  writeRange(QStringLiteral("rock"), QStringLiteral("70to7f"), kOther);
  writeRange(QStringLiteral("rock"), QStringLiteral("80to8f"), kOther);
  writeRange(QStringLiteral("rock"), QStringLiteral("00to0f.txt"), kOther);
  const struct {
    const char *id;
    const char *file;
  } rows[] = {{"7a0a1b0c", "70to7f"}, {"70000000", "70to7f"}, {"8fffffff", "80to8f"},
              {"00000001", ""},       {"zz0a1b0c", ""},       {"", ""}};
  for (const auto &row : rows) {
    EXPECT_EQ(findRangeFile(root_.path(), QStringLiteral("rock"), QString::fromLatin1(row.id))
                  .toStdString(),
              row.file)
        << row.id;
  }
  // A category that is not one of the eleven is never a path.
  EXPECT_TRUE(
      findRangeFile(root_.path(), QStringLiteral("../rock"), QStringLiteral("7a0a1b0c")).isEmpty());
}

// DTITLE splits at " / " into artist and album, with trailing spaces trimmed. The escaped \n in
// EXTD becomes CRLF in albumNotes.
TEST_F(LocalDatabase, FoundInOneCategoryIsAnExactMatch) {
  writeRange(QStringLiteral("jazz"), QStringLiteral("70to7f"),
             kOther + entry(QStringLiteral("7a0a1b0c"), QStringLiteral("4"),
                            {QStringLiteral("DTITLE=Jazz Artist / Jazz Album   "),
                             QStringLiteral("DYEAR=1959"), QStringLiteral("TTITLE0=So What"),
                             QStringLiteral("TTITLE1=Blue"), QStringLiteral("EXTD=line\\nmore")}));
  const LookupResult result = lookup(QStringLiteral("7a0a1b0c"));
  EXPECT_EQ(result.matchCode, MatchCode::Exact);
  EXPECT_EQ(result.albumCategory, QStringLiteral("jazz"));
  EXPECT_EQ(result.artistName, QStringLiteral("Jazz Artist"));
  EXPECT_EQ(result.albumName, QStringLiteral("Jazz Album"));
  EXPECT_EQ(result.albumYear, QStringLiteral("1959"));
  EXPECT_EQ(result.albumRevision, 4);
  EXPECT_EQ(result.albumNotes, QStringLiteral("line\r\nmore"));
  EXPECT_EQ(result.trackNames, (QStringList{QStringLiteral("So What"), QStringLiteral("Blue")}));
  EXPECT_TRUE(observer_.errors.isEmpty());
  EXPECT_TRUE(observer_.chooserTitles.isEmpty());
}

// The entry comes first in a CRLF file, followed by kOther. The revision is read from this entry's
// own header, not from a later one.
TEST_F(LocalDatabase, FirstEntryOfAFileKeepsItsRevision) {
  writeRange(QStringLiteral("rock"), QStringLiteral("70to7f"),
             entry(QStringLiteral("7a0a1b0c"), QStringLiteral("6"),
                   {QStringLiteral("DTITLE=First / Entry")}) +
                 kOther,
             "\r\n");
  const LookupResult result = lookup(QStringLiteral("7a0a1b0c"));
  EXPECT_EQ(result.matchCode, MatchCode::Exact);
  EXPECT_EQ(result.albumRevision, 6);
  EXPECT_EQ(result.albumName, QStringLiteral("Entry"));
  // The returned text leaves out the #FILENAME line, keeps the file's CRLF endings, and ends with
  // a "." line, like a server answer.
  EXPECT_EQ(readLocalEntry(root_.path(), QStringLiteral("rock"), QStringLiteral("70to7f"),
                           QStringLiteral("7a0a1b0c"), QString::fromLatin1(kEndKey)),
            QStringLiteral("# xmcd\r\n#\r\n# Revision: 6\r\nDISCID=7a0a1b0c\r\n"
                           "DTITLE=First / Entry\r\nPLAYORDER=\r\n."));
}

// Two DTITLE lines are joined with nothing between them, so "Misc / Ver" plus "sion" gives "Misc /
// Version".
TEST_F(LocalDatabase, SeveralCategoriesFirstInSearchOrderOrTheUsersChoice) {
  const QStringList inRock =
      entry(QStringLiteral("7a0a1b0c"), QStringLiteral("1"),
            {QStringLiteral("DTITLE=Rock / Version"), QStringLiteral("TTITLE0=R")});
  const QStringList inMisc = entry(QStringLiteral("7a0a1b0c"), QStringLiteral("1"),
                                   {QStringLiteral("DTITLE=Misc / Ver"),
                                    QStringLiteral("DTITLE=sion"), QStringLiteral("TTITLE0=M")});
  writeRange(QStringLiteral("rock"), QStringLiteral("70to7f"), kOther + inRock);
  writeRange(QStringLiteral("misc"), QStringLiteral("70to7f"), kOther + inMisc);
  // A query line takes the form "category id title", with the joined title.
  EXPECT_EQ(readLocalQueryLine(root_.path(), QStringLiteral("misc"), QStringLiteral("70to7f"),
                               QStringLiteral("7a0a1b0c"), QString::fromLatin1(kEndKey)),
            QStringLiteral("misc 7a0a1b0c Misc / Version"));

  // misc is searched before rock, so with useFirstMatch the result is misc, marked Multiple, and
  // no chooser is shown.
  LookupResult first = lookup(QStringLiteral("7a0a1b0c"));
  EXPECT_EQ(first.matchCode, MatchCode::Multiple);
  EXPECT_EQ(first.albumCategory, QStringLiteral("misc"));
  EXPECT_EQ(first.trackNames, QStringList{QStringLiteral("M")});
  EXPECT_TRUE(observer_.chooserTitles.isEmpty());

  // The chooser lists titles in search order and the choice is 1-based: 2 picks rock. Submission
  // is disabled in the chooser here.
  settings_.useFirstMatch = false;
  observer_.choice = 2;
  LookupResult chosen = lookup(QStringLiteral("7a0a1b0c"));
  ASSERT_EQ(observer_.chooserTitles.size(), 1);
  EXPECT_EQ(observer_.chooserTitles.first(),
            (QStringList{QStringLiteral("Misc / Version"), QStringLiteral("Rock / Version")}));
  EXPECT_FALSE(observer_.chooserSubmitEnabled.first());
  EXPECT_EQ(chosen.albumCategory, QStringLiteral("rock"));
  EXPECT_EQ(chosen.trackNames, QStringList{QStringLiteral("R")});

  // A choice of 0 means the user cancelled, which gives no match.
  observer_.choice = 0;
  EXPECT_EQ(lookup(QStringLiteral("7a0a1b0c")).matchCode, MatchCode::None);
}

// The rock entry lacks PLAYORDER= and the blues file is empty. Neither counts as a match, and
// neither produces an error or an offer to submit.
TEST_F(LocalDatabase, AbsentOrUnfinishedEntriesAreNoMatch) {
  QStringList unfinished = kOther;
  unfinished += {QStringLiteral("#FILENAME=7a0a1b0c"), QStringLiteral("DISCID=7a0a1b0c"),
                 QStringLiteral("DTITLE=Cut / Off")};
  writeRange(QStringLiteral("rock"), QStringLiteral("70to7f"), unfinished);
  writeRange(QStringLiteral("blues"), QStringLiteral("70to7f"), QStringList());
  const LookupResult cut = lookup(QStringLiteral("7a0a1b0c"));
  EXPECT_EQ(cut.matchCode, MatchCode::None);
  EXPECT_EQ(lookup(QStringLiteral("7b0a1b0c")).matchCode, MatchCode::None);
  EXPECT_TRUE(observer_.submitCalls.isEmpty());
  EXPECT_TRUE(observer_.errors.isEmpty());
}

// The file is written in the ANSI code page through toAnsi rather than as UTF-8, and the lookup
// must decode it back to the same Chinese text.
TEST_F(LocalDatabase, FilesInTheAnsiCodePageOrUtf8) {
  varelune::setAnsiCodePage(950);
  QFile big5(root_.filePath(QStringLiteral("folk/70to7f")));
  ASSERT_TRUE(QDir(root_.path()).mkpath(QStringLiteral("folk")));
  ASSERT_TRUE(big5.open(QIODevice::WriteOnly));
  big5.write(varelune::toAnsi(
      entry(QStringLiteral("7a0a1b0c"), QStringLiteral("1"), {QStringLiteral("DTITLE=歌手 / 專輯")})
          .join(u'\n')));
  big5.close();
  const LookupResult result = lookup(QStringLiteral("7a0a1b0c"));
  EXPECT_EQ(result.artistName, QStringLiteral("歌手"));
  EXPECT_EQ(result.albumName, QStringLiteral("專輯"));
  // Resets the process-wide code page so later tests read files with the default again.
  varelune::setAnsiCodePage(0);
}
