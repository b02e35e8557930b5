/*
 * Checks how the control picks a TOC reader for a drive, how it rewrites drive names, and how it
 * lists CD-ROM letters and volume serials. A scripted DiscSource is installed before each test and
 * answers isCdRom, volumeInformation and createReader from per-interface scripts. It logs every
 * reader and volume request in asked, so a test can compare both the returned values and the order
 * in which readers were tried. DrivesTest resets the library state and installs the source before
 * each test and removes both afterwards, because the source and currentDrive outlive any single
 * control.
 */
#include <gtest/gtest.h>

#include "discora/discsource.h"
#include "discora/librarystate.h"
#include "tests/support/discorahost.h"

namespace varelune::discora {
namespace {

using testing_support::DiscoraHost;
namespace id = dispid;

// Drives and readers as a test describes them; records which reader was
// asked for which drive.
class ScriptedSource final : public DiscSource {
 public:
  // Behaviour of one interface: reads is what InitMediaToc returns, and toc and text are what
  // GetTOC and GetTEXT hand back afterwards.
  struct ReaderScript {
    bool available = true;  // false: this system has no such reader
    bool reads = false;
    QString toc;
    QString text;
  };
  // Indexed directly by the uCDDBIfc value, matching the order of the names table in Reader, where
  // index 0 is AUTO.
  ReaderScript readers[4];  // by uCDDBIfc, AUTO unused
  QString cdRoms;           // lower-case letters
  std::optional<VolumeInformation> volume;
  QStringList asked;  // "SPTI E:" ...

  bool isCdRom(QChar letter) override { return cdRoms.contains(letter); }
  std::optional<VolumeInformation> volumeInformation(const QString &drive) override {
    asked.append(QStringLiteral("volume ") + drive);
    return volume;
  }
  std::unique_ptr<TocReader> createReader(uCDDBIfc kind) override {
    // A nullptr models a system without this interface; the first test shows the control then
    // moves on without logging any request for it.
    if (!readers[kind].available) return nullptr;
    return std::make_unique<Reader>(*this, kind);
  }

 private:
  class Reader final : public TocReader {
   public:
    Reader(ScriptedSource &source, uCDDBIfc kind) : source_(source), kind_(kind) {}
    bool InitMediaToc(const QString &drive) override {
      static const char *names[] = {"AUTO", "SPTI", "ASPI", "MCI"};
      // Logs the interface name with the drive exactly as the control passed it, so tests see the
      // rewritten drive form.
      source_.asked.append(QLatin1String(names[kind_]) + u' ' + drive);
      return source_.readers[kind_].reads;
    }
    QString GetTOC() override { return source_.readers[kind_].toc; }
    QString GetTEXT() override { return source_.readers[kind_].text; }

   private:
    ScriptedSource &source_;
    uCDDBIfc kind_;
  };
};

class DrivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset before installing the source so no drive or interface from an earlier test is seen.
    libraryState() = LibraryState{};
    source = std::make_shared<ScriptedSource>();
    setDiscSource(source);
  }
  void TearDown() override {
    setDiscSource(nullptr);
    libraryState() = LibraryState{};
  }
  QString readToc(DiscoraHost &host, const QString &drive) {
    // Calls GetMediaTOC with the drive as a BSTR and returns the string result.
    return host.call(id::GetMediaTOC, {DiscoraHost::bstr(drive)}).value.bstrVal();
  }
  std::shared_ptr<ScriptedSource> source;
};

TEST_F(DrivesTest, AutoTriesTheReadersInTurnUntilOneReads) {
  source->readers[SPTI].available = false;  // no pass-through on this system
  source->readers[ASPI].reads = false;
  source->readers[MCI].reads = true;
  source->readers[MCI].toc = QStringLiteral("150 15150 30150");
  source->readers[MCI].text = QStringLiteral("never|used|");
  DiscoraHost host;
  EXPECT_EQ(readToc(host, QStringLiteral("E:\\")), QStringLiteral("150 15150 30150"));
  // SPTI is missing from the log because createReader gave nullptr for it; ASPI is asked and
  // fails, and MCI reads and ends the search.
  EXPECT_EQ(source->asked, (QStringList{QStringLiteral("ASPI E:"), QStringLiteral("MCI E:")}));
  // The CD text that MCI scripts is not taken up, so GetCdText stays empty even though MCI read.
  EXPECT_EQ(host.text(id::GetCdText), QString());
  EXPECT_EQ(libraryState().currentDrive, QStringLiteral("E:"));
}

TEST_F(DrivesTest, AReaderThatReadsEndsTheSearchEvenWithAnEmptyToc) {
  source->readers[SPTI].reads = true;
  source->readers[SPTI].toc = QString();
  source->readers[SPTI].text = QStringLiteral("Performer|Album|||Message|One|");
  source->readers[ASPI].reads = true;
  DiscoraHost host;
  // The drive " e " is trimmed and given a colon but keeps its case, so it becomes e:.
  EXPECT_EQ(readToc(host, QStringLiteral(" e ")), QString());
  // ASPI is never asked: SPTI read successfully, and an empty TOC does not count as a failure.
  EXPECT_EQ(source->asked, QStringList{QStringLiteral("SPTI e:")});
  EXPECT_EQ(host.text(id::GetCdText), QStringLiteral("Performer|Album|||Message|One|"));
}

TEST_F(DrivesTest, AChosenInterfaceTriesOnlyItsReader) {
  // 7 is not one of the interface values; with it no reader is asked at all.
  for (const qint32 kind : {qint32{SPTI}, qint32{ASPI}, qint32{MCI}, qint32{7}}) {
    source->asked.clear();
    DiscoraHost host;
    host.put(id::CDDBInterface, DiscoraHost::i4(kind));
    // No script reads in this test, so every call returns an empty TOC.
    EXPECT_EQ(readToc(host, QStringLiteral("D:")), QString());
    if (kind == 7) {
      EXPECT_TRUE(source->asked.isEmpty());
    } else {
      static const char *names[] = {"AUTO", "SPTI", "ASPI", "MCI"};
      EXPECT_EQ(source->asked, QStringList{QLatin1String(names[kind]) + QStringLiteral(" D:")});
    }
  }
}

TEST_F(DrivesTest, CdTextStaysWhenNoReaderSucceeds) {
  source->readers[SPTI].reads = true;
  source->readers[SPTI].toc = QStringLiteral("150 300");
  source->readers[SPTI].text = QStringLiteral("A|B|||M|T|");
  DiscoraHost host;
  // "E" is given a colon, and this successful read stores SPTI's CD text.
  ASSERT_EQ(readToc(host, QStringLiteral("E")), QStringLiteral("150 300"));
  source->readers[SPTI].reads = false;
  // An empty drive becomes ":", and the failed read leaves the CD text of the earlier read in
  // place.
  EXPECT_EQ(readToc(host, QString()), QString());
  EXPECT_EQ(libraryState().currentDrive, QStringLiteral(":"));
  EXPECT_EQ(host.text(id::GetCdText), QStringLiteral("A|B|||M|T|"));
}

TEST_F(DrivesTest, CdRomLettersAndVolumeSerials) {
  source->cdRoms = QStringLiteral("abdez");  // a and b are never examined
  DiscoraHost host;
  // Each accepted letter is followed by a bar.
  EXPECT_EQ(host.call(id::GetCdRoms).value.bstrVal(), QStringLiteral("d|e|z|"));
  // A serial comes back as eight upper-case hex digits padded with zeros, and only for a CDFS file
  // system. Any other file system, or a failed volume query, gives an empty string.
  const struct {
    std::optional<VolumeInformation> volume;
    const char *serial;
  } cases[] = {
      {VolumeInformation{0x1A2B, QStringLiteral("CDFS")}, "00001A2B"},
      {VolumeInformation{0xFEDCBA98u, QStringLiteral("CDFS")}, "FEDCBA98"},
      {VolumeInformation{0x1234, QStringLiteral("ISO9660")}, ""},
      {std::nullopt, ""},
  };
  for (const auto &c : cases) {
    source->volume = c.volume;
    EXPECT_EQ(
        host.call(id::GetMediaInfo, {DiscoraHost::bstr(QStringLiteral("e:\\"))}).value.bstrVal(),
        QLatin1String(c.serial));
  }
  // The volume query gets the drive without its trailing backslash.
  EXPECT_EQ(source->asked.last(), QStringLiteral("volume e:"));
}

}  // namespace
}  // namespace varelune::discora
