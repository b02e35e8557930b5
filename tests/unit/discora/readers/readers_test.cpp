/*
 * Drives the three disc readers against scripted fakes: cSPTI through transports made by an opener
 * for a device path, cMCI through an MCI send function, and cASPI through ASPI calls plus MCI.
 * Each fake records what the reader sends, so the tests check command blocks, device names and the
 * order of calls as well as the TOC and CD-Text strings. tocAnswer and titlePack build raw READ
 * TOC answers in the layout the readers parse.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "discora/readers/caspi.h"
#include "discora/readers/cmci.h"
#include "discora/readers/cspti.h"
#include "platform/cdrom/aspi.h"

namespace varelune::discora {
namespace {

using namespace cdrom;

// A device that answers READ TOC from fixed buffers and records the devices
// opened and the command blocks sent.
struct ScriptedDevice {
  std::vector<std::uint8_t> toc;     // format 0 answer; empty: refused
  std::vector<std::uint8_t> cdText;  // format 5 answer; empty: refused
  // Reported on every command, answered or not; a non-zero value makes cSPTI fail even when a TOC
  // comes back.
  std::uint16_t hostStatus = 0;
  std::vector<std::string> opened;
  std::vector<std::vector<std::uint8_t>> sent;
};

class ScriptedTransport : public ScsiTransport {
 public:
  explicit ScriptedTransport(ScriptedDevice &device) : device_(device) {}
  // Records the block, picks the answer by the format byte at index 2, and refuses with CHECK
  // CONDITION when that answer is empty; otherwise it copies no more than the reader's buffer
  // length, so a short answer leaves the rest of the buffer untouched.
  ScsiOutcome execute(const ScsiCommand &command) override {
    device_.sent.push_back(command.cdb);
    const auto &answer = command.cdb[2] == 0 ? device_.toc : device_.cdText;
    ScsiOutcome outcome;
    outcome.sent = true;
    outcome.hostStatus = device_.hostStatus;
    if (answer.empty()) {
      outcome.scsiStatus = kScsiCheckCondition;
      return outcome;
    }
    std::memcpy(command.buffer, answer.data(), std::min(answer.size(), command.length));
    return outcome;
  }

 private:
  ScriptedDevice &device_;
};

// Each open makes a new transport on the same device and logs the name, so the test below sees one
// entry per open.
ScsiDeviceOpener openerFor(ScriptedDevice &device) {
  return [&device](const std::string &name) -> std::unique_ptr<ScsiTransport> {
    device.opened.push_back(name);
    return std::make_unique<ScriptedTransport>(device);
  };
}

// Header with first and last track, then one descriptor per frame count with the ADR bit: 3000
// becomes minute 0, second 40, frame 0.
std::vector<std::uint8_t> tocAnswer(int first, int last, std::vector<int> frames) {
  std::vector<std::uint8_t> out{0, 0, std::uint8_t(first), std::uint8_t(last)};
  for (int f : frames)
    out.insert(out.end(), {0, 0x10, 0, 0, 0, std::uint8_t(f / 4500), std::uint8_t(f / 75 % 60),
                           std::uint8_t(f % 75)});
  return out;
}

// A 4-byte header and one title pack of track 0, text starting at byte 8, the pack's text field.
std::vector<std::uint8_t> titlePack(const char *text) {
  std::vector<std::uint8_t> out(4 + 18, 0);
  out[4] = 0x80;
  std::memcpy(out.data() + 8, text, std::strlen(text));
  return out;
}

TEST(cSPTI, ReadsTocAndCdTextFromTheDriveDevice) {
  ScriptedDevice device;
  device.toc = tocAnswer(1, 2, {150, 3000, 6000});
  device.cdText = titlePack("Album");
  cSPTI reader(openerFor(device));
  ASSERT_TRUE(reader.InitMediaToc(QStringLiteral("E:")));
  EXPECT_EQ(reader.GetTOC(), QStringLiteral("150 3000 6000"));
  EXPECT_EQ(reader.GetTEXT(), QStringLiteral("|Album||||"));
  // The drive letter is opened as the device path \\.\E:, once for each of the two reads.
  EXPECT_EQ(device.opened, (std::vector<std::string>{"\\\\.\\E:", "\\\\.\\E:"}));
  ASSERT_EQ(device.sent.size(), 2u);
  // Allocation length 0x0324 = 804 = 4 + 8 * 100 descriptors; byte 1 is 0x02, the MSF flag, and
  // byte 2 the format.
  EXPECT_EQ(device.sent[0],
            (std::vector<std::uint8_t>{0x43, 0x02, 0x00, 0, 0, 0, 0, 0x03, 0x24, 0}));
  // Format 5 with 0x1204 = 4612 = 4 + 18 * 256 packs.
  EXPECT_EQ(device.sent[1],
            (std::vector<std::uint8_t>{0x43, 0x02, 0x05, 0, 0, 0, 0, 0x12, 0x04, 0}));
}

// A missing CD-Text answer keeps the TOC with empty text; a refused TOC, a set host status or last
// below first fail; a TOC with no ADR bit still reads but prints nothing.
TEST(cSPTI, Outcomes) {
  const struct {
    const char *name;
    std::vector<std::uint8_t> toc, cdText;
    std::uint16_t hostStatus;
    bool reads;
    const char *tocText;
  } cases[] = {
      {"no CD-Text keeps the TOC", tocAnswer(1, 1, {150, 900}), {}, 0, true, "150 900"},
      {"refused TOC", {}, {}, 0, false, ""},
      {"host status set", tocAnswer(1, 1, {150, 900}), {}, 0x07, false, ""},
      {"TOC without ADR", {0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 2, 0}, {}, 0, true, ""},
      {"last below first", tocAnswer(3, 1, {150, 900}), {}, 0, false, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDevice device;
    device.toc = c.toc;
    device.cdText = c.cdText;
    device.hostStatus = c.hostStatus;
    cSPTI reader(openerFor(device));
    EXPECT_EQ(reader.InitMediaToc(QStringLiteral("F:")), c.reads);
    if (c.reads) {
      EXPECT_EQ(reader.GetTOC(), QLatin1String(c.tocText));
    }
    EXPECT_EQ(reader.GetTEXT(), QString());
  }
  // An opener that returns no transport makes InitMediaToc fail.
  cSPTI none([](const std::string &) { return nullptr; });
  EXPECT_FALSE(none.InitMediaToc(QStringLiteral("Q:")));
}

// An MCI device of fixed tracks (MSF starts) answering as cdaudio does.
struct ScriptedMci {
  ScriptedMci(std::vector<std::uint32_t> s, std::uint32_t length, std::uint32_t fail = 0)
      : starts(std::move(s)), lastLength(length), failItem(fail) {}
  std::vector<std::uint32_t> starts;  // frames
  std::uint32_t lastLength = 0;       // frames, as reported
  std::uint32_t failItem = 0;         // an item whose status fails
  std::vector<std::uint32_t> messages;
  std::string element;
  bool closed = false;

  // Every message succeeds except a status query on failItem; open records the element name and
  // hands back device ID 9, and positions come from starts by track number less one.
  MciSend send() {
    return [this](MCIDEVICEID, std::uint32_t message, std::uintptr_t, void *p) -> MCIERROR {
      messages.push_back(message);
      // MCI MSF layout: minute in the low byte, second in the next, frame in the third; 45000
      // gives minute 10, second 0, frame 0.
      auto msf = [](std::uint32_t f) { return f / 4500 | (f / 75 % 60) << 8 | (f % 75) << 16; };
      if (message == MCI_OPEN) {
        element = static_cast<MCI_OPEN_PARMS *>(p)->lpstrElementName;
        static_cast<MCI_OPEN_PARMS *>(p)->wDeviceID = 9;
      }
      if (message == MCI_CLOSE) closed = true;
      if (message != MCI_STATUS) return 0;
      auto *status = static_cast<MCI_STATUS_PARMS *>(p);
      if (status->dwItem == failItem) return MCIERR_DEVICE_NOT_READY;
      if (status->dwItem == MCI_STATUS_NUMBER_OF_TRACKS) status->dwReturn = starts.size();
      if (status->dwItem == MCI_STATUS_POSITION)
        status->dwReturn = msf(starts[status->dwTrack - 1]);
      if (status->dwItem == MCI_STATUS_LENGTH) status->dwReturn = msf(lastLength);
      return 0;
    };
  }
};

// One track starting at 150 with a reported length of 45000 gives lead-out 150 + 45000 + 1 =
// 45151; MCI gives no CD-Text.
TEST(cMCI, LeadOutIsOneFrameMoreThanTheReportedLength) {
  ScriptedMci mci{{150}, 45000};
  cMCI reader(mci.send());
  ASSERT_TRUE(reader.InitMediaToc(QStringLiteral("E:")));
  EXPECT_EQ(reader.GetTOC(), QStringLiteral("150 45151"));
  EXPECT_EQ(mci.element, "E:");
  EXPECT_TRUE(mci.closed);
  EXPECT_EQ(reader.GetTEXT(), QString());
}

// Whichever status query fails, the device is still closed and GetTOC stays empty.
TEST(cMCI, AFailedStatusClosesAndLeavesNoToc) {
  for (std::uint32_t item : {MCI_STATUS_NUMBER_OF_TRACKS, MCI_STATUS_POSITION, MCI_STATUS_LENGTH}) {
    ScriptedMci mci{{150, 20000}, 9000, item};
    cMCI reader(mci.send());
    EXPECT_FALSE(reader.InitMediaToc(QStringLiteral("E:")));
    EXPECT_EQ(reader.GetTOC(), QString());
    EXPECT_TRUE(mci.closed);
  }
}

// Starts compare as whole numbers, not as text; the device may have extra tracks after the MCI
// ones, with one track the lead-out is compared too, and an empty table on either side never
// matches.
TEST(cASPI, SameDiscComparesWholeStarts) {
  const struct {
    const char *device, *mci;
    bool same;
  } cases[] = {
      {"150 12000 30000", "150 12000 30000", true},
      {"150 120005 30000", "150 12000 30000", false},      // not a prefix of a number
      {"150 12000 20000 30000", "150 12000 20000", true},  // more tracks on the device
      {"150 12000", "150 12000 20000", false},
      {"150 45151", "150 45151", true},  // one track: lead-out counts
      {"150 30000", "150 45151", false},
      {"150 9000 45151", "150 45151", false},
      {"", "150 45151", false},
      {"150 45151", "", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(sameDisc(QLatin1String(c.device), QLatin1String(c.mci)), c.same)
        << c.device << " / " << c.mci;
}

// An ASPI layer of scripted devices keyed by target.
struct ScriptedAspi {
  // Low byte is the adapter count, high byte the completion status; 0x0101 is one adapter with
  // status 1.
  std::uint32_t support = 0x0101;
  std::map<int, std::vector<std::uint8_t>> tocs;  // target -> format 0 answer
  std::vector<int> tocAsked;
  std::vector<int> inquired;

  // The first call answers 1 for a ready layer, the second the support word; the third serves
  // request blocks: adapter inquiry always completes, a device-type query completes only for a
  // target in tocs at LUN 0, and any other block is READ TOC, answered from tocs for format 0 and
  // with a "T" title pack otherwise.
  AspiCalls calls() {
    return {[] { return 1u; }, [this] { return support; },
            [this](void *p) -> std::uint32_t {
              auto *header = static_cast<SRB_Header *>(p);
              if (header->SRB_Cmd == SC_HA_INQUIRY) {
                inquired.push_back(header->SRB_HaId);
                header->SRB_Status = SS_COMP;
              } else if (header->SRB_Cmd == SC_GET_DEV_TYPE) {
                auto *block = static_cast<SRB_GDEVBlock *>(p);
                block->SRB_Status =
                    tocs.count(block->SRB_Target) && block->SRB_Lun == 0 ? SS_COMP : SS_NO_DEVICE;
                block->SRB_DeviceType = DTYPE_CDROM;
              } else {
                auto *srb = static_cast<SRB_ExecSCSICmd *>(p);
                if (srb->CDBByte[2] == 0) tocAsked.push_back(srb->SRB_Target);
                const auto &answer = srb->CDBByte[2] == 0 ? tocs[srb->SRB_Target] : titlePack("T");
                std::memcpy(srb->SRB_BufPointer, answer.data(),
                            std::min<std::size_t>(answer.size(), srb->SRB_BufLen));
                srb->SRB_Status = SS_COMP;
              }
              return 0;
            }};
  }
};

// Target 1's starts differ and target 3 matches, so the reader stops there and never asks target
// 5; the TOC it keeps is the device's, with CD-Text read from the same target.
TEST(cASPI, TakesTheFirstDeviceWithTheSameStarts) {
  ScriptedMci mci{{150, 3000}, 2999};  // table 150 3000 6150
  ScriptedAspi aspi;
  aspi.tocs[1] = tocAnswer(1, 2, {150, 30000, 40000});
  aspi.tocs[3] = tocAnswer(1, 2, {150, 3000, 6150});
  aspi.tocs[5] = tocAnswer(1, 2, {150, 3000, 6150});
  cASPI reader(aspi.calls(), mci.send());
  ASSERT_TRUE(reader.InitMediaToc(QStringLiteral("E:")));
  EXPECT_EQ(reader.GetTOC(), QStringLiteral("150 3000 6150"));
  EXPECT_EQ(reader.GetTEXT(), QStringLiteral("|T||||"));
  EXPECT_EQ(aspi.tocAsked, (std::vector<int>{1, 3}));
  EXPECT_EQ(aspi.inquired, std::vector<int>{0});
}

TEST(cASPI, NoMatchOrNoLayer) {
  ScriptedAspi aspi;
  aspi.tocs[0] = tocAnswer(1, 1, {150, 9000});
  {
    // MCI failing to count tracks gives nothing to compare against, so no device can match.
    ScriptedMci failing{{150}, 1, MCI_STATUS_NUMBER_OF_TRACKS};  // MCI finds no disc
    cASPI reader(aspi.calls(), failing.send());
    EXPECT_FALSE(reader.InitMediaToc(QStringLiteral("E:")));
  }
  {
    ScriptedMci mci{{150}, 20000};
    aspi.tocAsked.clear();
    aspi.support = 0x0401;  // completion status other than 1
    cASPI reader(aspi.calls(), mci.send());
    EXPECT_FALSE(reader.InitMediaToc(QStringLiteral("E:")));
    // With a status other than 1 no target is asked for a TOC.
    EXPECT_TRUE(aspi.tocAsked.empty());
  }
  AspiCalls notReady = aspi.calls();
  // A first call answering anything but 1 stops the reader before it sends any MCI message.
  notReady.CheckASP32InitializedEx = [] { return 0x10000u; };
  ScriptedMci mci{{150}, 20000};
  EXPECT_FALSE(cASPI(notReady, mci.send()).InitMediaToc(QStringLiteral("E:")));
  EXPECT_TRUE(mci.messages.empty());
}

}  // namespace
}  // namespace varelune::discora
