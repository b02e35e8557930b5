/*
 * Tests for how output names are derived and how OutputPlanner hands out paths in the output
 * folder. The naming functions swap a source's extension for the target's. OutputPlanner::claim
 * turns a folder and name into a path. It refuses any path that resolves to a source file, and it
 * numbers a name when that name is taken by a temporary file, an earlier claim in the same run,
 * or, for temporaries, a file from before the run. The Planner tests use real files in a
 * QTemporaryDir so that links and existing files count.
 */
#include "drivers/outputplan.h"

#include "common/paths.h"
#include "tests/support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace varelune::drivers;

namespace {

// Looks a format up by its name and throws on an unknown one, so a mistyped name in a case fails
// the test instead of matching nothing.
const SourceFormat &source(const char *name) {
  for (const SourceFormat &row : sourceFormats())
    if (QLatin1String(row.name) == QLatin1String(name)) return row;
  throw std::runtime_error("no such source");
}

const TargetFormat &target(const char *name) {
  for (const TargetFormat &row : targetFormats())
    if (QLatin1String(row.name) == QLatin1String(name)) return row;
  throw std::runtime_error("no such target");
}

QString q(const char *text) {
  return QString::fromUtf8(text);
}

}  // namespace

// The number goes before the final extension. A name without an extension, or one whose only dot
// leads, such as ".hidden", gets the number at the end.
TEST(OutputNames, NumberedNames) {
  EXPECT_EQ(numberedName(q("x.Mp3"), 2), q("x (2).Mp3"));
  EXPECT_EQ(numberedName(q("a.b.Flac"), 3), q("a.b (3).Flac"));
  EXPECT_EQ(numberedName(q("noext"), 2), q("noext (2)"));
  EXPECT_EQ(numberedName(q(".hidden"), 2), q(".hidden (2)"));
}

struct DirectCase {
  const char *source, *item, *target, *expected;
};

// Only the file name is kept; a dotted folder such as "/m.ogg" is dropped. Where the name carries
// one of the source's listed spellings, every occurrence is replaced, so "Live.ogg.Mix.ogg" gives
// "Live.Mp3.Mix.Mp3". Another casing is replaced only as the final extension, so "x.oGg.ogg" keeps
// its inner "oGg". When the name does not end in the source's extension, the target's is appended.
TEST(OutputNames, DirectOutputs) {
  const DirectCase cases[] = {
      {"OGG", "/m/Song.ogg", "MP3", "Song.Mp3"},
      {"OGG", "/m/Song.OGG", "OGG", "Song.Ogg"},
      {"OGG", "/m/Song.Ogg", "FLAC", "Song.Flac"},
      {"OGG", "/m/Live.ogg.Mix.ogg", "MP3", "Live.Mp3.Mix.Mp3"},
      {"OGG", "/m.ogg/Song.ogg", "WMA", "Song.Wma"},
      // A form none of the three: the final extension is still replaced.
      {"OGG", "/m/Song.oGg", "MP3", "Song.Mp3"},
      {"OGG", "/m/x.oGg.ogg", "MP3", "x.oGg.Mp3"},
      {"WAV", "/m/Song.WAV", "TTA", "Song.Tta"},
      {"WAV", "/m/Song.wAv", "MP3", "Song.Mp3"},
      {"WAV", "/m/Live.wav.Mix.wav", "MP3", "Live.Mp3.Mix.Mp3"},
      {"APE", "/m/Song.ape", "AAC", "Song.Aac"},
      {"APE", "/m/Song.aPe", "OGG", "Song.Ogg"},
      {"MP3", "/m/a.MP3", "MP3", "a.Mp3"},
      {"M4A", "/m/a.m4a", "M4A", "a.M4a"},
      {"M4A", "/m/a.m4a", "MP4", "a.Mp4"},
      {"MP4", "/m/a.MP4", "SHN", "a.Shn"},
      {"FLAC", "/m/a.FLAC", "M4A", "a.M4a"},
      {"MPC", "/m/a.mpc", "FLAC", "a.Flac"},
      {"AAC", "/m/a.aac", "MP3", "a.Mp3"},
      {"WMA", "/m/a.wma", "WMA", "a.Wma"},
      // A file not named as its source: the target's extension is appended.
      {"APE", "/m/t10s.flac", "MP3", "t10s.flac.Mp3"},
      {"MP3", "/m/song.wav", "OGG", "song.wav.Ogg"},
      {"OGG", "/m/noextension", "FLAC", "noextension.Flac"},
      // "\" is part of a name here.
      {"WAV", "/m/back\\slash.wav", "MP3", "back\\slash.Mp3"},
  };
  for (const DirectCase &c : cases)
    EXPECT_EQ(directOutputName(source(c.source), q(c.item), target(c.target)), q(c.expected))
        << c.source << " " << c.item << " -> " << c.target;
}

// Covers every spelling from formsOf, both with a plain stem and with a stem that has its own
// dotted part; the result is always the stem's file name plus the new extension.
TEST(OutputNames, EverySourceIntoEveryTargetGetsTheTargetsExtension) {
  for (const SourceFormat &from : sourceFormats()) {
    for (const QString &form : formsOf(from)) {
      for (const QString &stem : {q("/m/Song"), q("/m/Song.x")}) {
        const QString item = stem + form;
        for (const TargetFormat &to : targetFormats()) {
          const QString name = directOutputName(from, item, to);
          EXPECT_TRUE(name.endsWith(extensionOf(to))) << qPrintable(name);
          EXPECT_EQ(name, varelune::GetFileName(stem) + extensionOf(to));
        }
        EXPECT_EQ(temporaryWavName(from, item), varelune::GetFileName(stem) + q(".Wav"));
      }
    }
  }
}

struct TemporaryCase {
  const char *source, *item, *expected;
};

// A doubled separator is harmless, and every occurrence of the source extension becomes ".Wav", as
// "a.wv.wv" gives "a.Wav.Wav".
TEST(OutputNames, TemporaryWavs) {
  const TemporaryCase cases[] = {
      {"OGG", "/m//Song.OGG", "Song.Wav"}, {"OGG", "/m/Live.ogg.Mix.ogg", "Live.Wav.Mix.Wav"},
      {"OGG", "/m/Song.oGg", "Song.Wav"},  {"WV", "/d/music/song.wv", "song.Wav"},
      {"WV", "/d/a.wv.wv", "a.Wav.Wav"},   {"TTA", "/d/a.TTA", "a.Wav"},
      {"SHN", "/d/a.sHn", "a.Wav"},        {"APE", "/m/Song.ape", "Song.Wav"},
      {"MPC", "/m/Song.Mpc", "Song.Wav"},  {"APE", "/m/t10s.flac", "t10s.flac.Wav"},
      {"WV", "/d/a\\b.wv", "a\\b.Wav"},
  };
  for (const TemporaryCase &c : cases)
    EXPECT_EQ(temporaryWavName(source(c.source), q(c.item)), q(c.expected)) << c.item;
}

// ".Wav" is replaced wherever it appears as text, even inside a longer part: "x.Wave.Wav" gives
// "x.Mp3e.Mp3".
TEST(OutputNames, WavInputOutputs) {
  EXPECT_EQ(wavInputOutputName(q("Song.Wav"), target("APE")), q("Song.Ape"));
  EXPECT_EQ(wavInputOutputName(q("x.Wave.Wav"), target("MP3")), q("x.Mp3e.Mp3"));
  EXPECT_EQ(wavInputOutputName(q("a.Wav.Wav"), target("PAC")), q("a.Pac.Pac"));
  EXPECT_EQ(wavInputOutputName(q("a.wav"), target("WV")), q("a.Wv"));
  EXPECT_EQ(wavInputOutputName(q("Song.Wav"), target("M4A")), q("Song.M4a"));
}

// The planner works on real files: sources, files from before the run, links.
class Planner : public ::testing::Test {
 protected:
  // Each test starts with empty "in" and "out" folders under its own temporary directory.
  void SetUp() override {
    QDir(dir.path()).mkpath(q("in"));
    QDir(dir.path()).mkpath(q("out"));
  }
  // relative starts with "/", so it is joined directly onto the temporary directory's path.
  QString p(const char *relative) const { return dir.path() + q(relative); }
  void make(const char *relative) { testing_support::writeFile(p(relative), "x"); }
  QString out() const { return p("/out/"); }
  QTemporaryDir dir;
};

// A source is recognised by the file it names, not by its spelling. Each form below points at
// "/in/Song.Ogg" and gets an empty path back.
TEST_F(Planner, RefusesAnOutputThatIsASource) {
  make("/in/Song.Ogg");
  OutputPlanner planner({p("/in/Song.Ogg")});
  EXPECT_TRUE(planner.claim(p("/in/"), q("Song.Ogg"), OutputPlanner::Use::Output).isEmpty());
  // Through a doubled separator, a "." and a linked folder alike.
  EXPECT_TRUE(planner.claim(p("/in//./"), q("Song.Ogg"), OutputPlanner::Use::Output).isEmpty());
  ASSERT_EQ(::symlink(qPrintable(p("/in")), qPrintable(p("/link"))), 0);
  EXPECT_TRUE(planner.claim(p("/link/"), q("Song.Ogg"), OutputPlanner::Use::Output).isEmpty());
  // A second name of the same file.
  ASSERT_EQ(::link(qPrintable(p("/in/Song.Ogg")), qPrintable(p("/out/Song.Ogg"))), 0);
  EXPECT_TRUE(planner.claim(out(), q("Song.Ogg"), OutputPlanner::Use::Output).isEmpty());
  EXPECT_TRUE(planner.isSource(p("/out/Song.Ogg")));
}

TEST_F(Planner, TemporaryFilesMoveOffFilesFromBeforeTheRun) {
  make("/out/Song.Wav");
  make("/out/Song (2).Wav");
  OutputPlanner planner({});
  // Temporary claims step over files from before the run: "Song.Wav" and "Song (2).Wav" exist, so
  // the claim is "Song (3).Wav".
  EXPECT_EQ(planner.claim(out(), q("Song.Wav"), OutputPlanner::Use::Temporary),
            p("/out/Song (3).Wav"));
  EXPECT_TRUE(planner.isTemporary(p("/out/Song (3).Wav")));
  EXPECT_FALSE(planner.isTemporary(p("/out/Song.Wav")));
}

// The first output claim may take the name of a file from before the run, which it then replaces.
// Later claims of the same name in this run are numbered, and so is a name already taken by this
// run's temporary.
TEST_F(Planner, OutputsReplaceFilesFromBeforeTheRunButNotEachOther) {
  make("/out/x.Mp3");
  OutputPlanner planner({p("/a/x.flac"), p("/b/x.flac")});
  EXPECT_EQ(planner.claim(out(), q("x.Mp3"), OutputPlanner::Use::Output), p("/out/x.Mp3"));
  EXPECT_EQ(planner.claim(out(), q("x.Mp3"), OutputPlanner::Use::Output), p("/out/x (2).Mp3"));
  EXPECT_EQ(planner.claim(out(), q("x.Mp3"), OutputPlanner::Use::Output), p("/out/x (3).Mp3"));
  // Nor a temporary file of the run.
  EXPECT_EQ(planner.claim(out(), q("t.Wav"), OutputPlanner::Use::Temporary), p("/out/t.Wav"));
  EXPECT_EQ(planner.claim(out(), q("t.Wav"), OutputPlanner::Use::Output), p("/out/t (2).Wav"));
}

// "x (2).Mp3" is a source, so numbering skips it and goes on to (3).
TEST_F(Planner, NumberingStepsOverASource) {
  make("/out/x (2).Mp3");
  OutputPlanner planner({p("/out/x (2).Mp3")});
  EXPECT_EQ(planner.claim(out(), q("x.Mp3"), OutputPlanner::Use::Output), p("/out/x.Mp3"));
  EXPECT_EQ(planner.claim(out(), q("x.Mp3"), OutputPlanner::Use::Output), p("/out/x (3).Mp3"));
}

TEST_F(Planner, EmptyNameHasNoPath) {
  OutputPlanner planner({});
  EXPECT_TRUE(planner.claim(out(), QString(), OutputPlanner::Use::Output).isEmpty());
}

// A missing file, an empty file and a folder never count as whole. A 44-byte file passes the
// default check but fails with a second argument of 44, so the size must be greater than the given
// size.
TEST_F(Planner, WholeFiles) {
  EXPECT_FALSE(looksWhole(p("/out/none")));
  testing_support::writeFile(p("/out/empty"), {});
  EXPECT_FALSE(looksWhole(p("/out/empty")));
  testing_support::writeFile(p("/out/header.Wav"), QByteArray(44, 'h'));
  EXPECT_TRUE(looksWhole(p("/out/header.Wav")));
  EXPECT_FALSE(looksWhole(p("/out/header.Wav"), 44));
  EXPECT_FALSE(looksWhole(p("/out")));  // a folder
}
