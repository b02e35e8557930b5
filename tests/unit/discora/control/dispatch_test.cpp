/*
 * Drives the Discora control only through its dispatch interface, as a scripting host would.
 * DiscoraHost wraps get, put and call by member id. The tests check the type library layout, that
 * every member answers, which argument forms are accepted, which wrong calls fail with which
 * HRESULT, and the disc-id arithmetic. No drive is used, and a lookup without a server address
 * asks nothing of the network and reports through the ProtocolError event that the host collects.
 */
#include <gtest/gtest.h>

#include "discora/discoratypelib.h"
#include "discora/librarystate.h"
#include "tests/support/discorahost.h"

namespace varelune::discora {
namespace {

using com::Variant;
using testing_support::DiscoraHost;
namespace id = dispid;

class ControlDispatchTest : public ::testing::Test {
 protected:
  // Resets the shared libraryState before and after each test so values set by one test never
  // reach another.
  void SetUp() override { libraryState() = LibraryState{}; }
  void TearDown() override { libraryState() = LibraryState{}; }
};

// The interface as hosts rely on it: members in vtable order with their ids.
TEST_F(ControlDispatchTest, TheInterfaceHasItsMembersInOrderWithTheirIds) {
  // Member order must match the vtable exactly and each id must match the one listed. idOfName is
  // asked with each name in lower case, so name lookup must ignore case.
  const struct {
    const char *name;
    com::DispId id;
  } expected[] = {
      {"GetMediaID", 0x6803001e},
      {"GetArtistName", 0x6803001d},
      {"GetAlbumName", 0x6803001c},
      {"GetAlbumCategory", 0x6803001b},
      {"GetAlbumGenre", 0x6803001a},
      {"GetAlbumLength", 0x68030019},
      {"GetAlbumTracks", 0x68030018},
      {"GetAlbumNotes", 0x68030017},
      {"GetAlbumYear", 0x68030016},
      {"GetAlbumRevision", 0x68030015},
      {"GetTrackName", 0x68030014},
      {"GetTrackTime", 0x68030013},
      {"GetTrackNotes", 0x68030012},
      {"GetCdText", 0x68030011},
      {"GetServer", 0x68030010},
      {"CalMediaID", 0x6803000f},
      {"CalAlbumlength", 0x6803000e},
      {"CalTracklength", 0x6803000d},
      {"UseFirstMatch", 0x6803000c},
      {"AllowSubmission", 0x6803000b},
      {"QueryLocalDatabase", 0x6803000a},
      {"PopUpLocTop", 0x68030009},
      {"PopUpLocLeft", 0x68030008},
      {"AppName", 0x68030007},
      {"AppVersion", 0x68030006},
      {"CDDBServer", 0x68030005},
      {"CDDBInterface", 0x68030004},
      {"CDDBMode", 0x68030003},
      {"CDDBLanguage", 0x68030002},
      {"EmailAddress", 0x68030001},
      {"CDDBFilePath", 0x68030000},
      {"SecondsToTimeString", 0x6003001f},
      {"GetCdRoms", 0x60030020},
      {"GetServerSites", 0x60030021},
      {"GetMediaInfo", 0x60030022},
      {"GetMediaTOC", 0x60030023},
      {"LookupMediaByToc", 0x60030024},
      {"ReviseMediaEntry", 0x60030025},
      {"ErrDesc", 0x6003002e},
  };
  const com::TypeInfo &info = discoraTypeInfo();
  ASSERT_EQ(info.members.size(), std::size(expected));
  DiscoraHost host;
  for (size_t i = 0; i < info.members.size(); ++i) {
    EXPECT_EQ(info.members[i].name, QLatin1String(expected[i].name));
    EXPECT_EQ(info.members[i].id, expected[i].id) << expected[i].name;
    EXPECT_EQ(com::idOfName(host.control(), QLatin1String(expected[i].name).toString().toLower()),
              expected[i].id);
  }
  // The event interface has one member, ProtocolError with id 1, and connected() shows that the
  // host's sink receives the events.
  const com::TypeInfo &events = discoraEventTypeInfo();
  ASSERT_EQ(events.members.size(), 1u);
  EXPECT_EQ(events.members[0].name, QStringLiteral("ProtocolError"));
  EXPECT_EQ(events.members[0].id, 1);
  EXPECT_TRUE(host.connected());
}

// Gives one value per parameter type: Integer 1, Long 0, Boolean true, and for any other type a
// TOC string of three offsets that parses as two tracks.
Variant sampleArgument(com::VarType type) {
  switch (type) {
    case com::VT_I2:
      return Variant::i2(1);
    case com::VT_I4:
      return Variant::i4(0);
    case com::VT_BOOL:
      return Variant::boolean(true);
    default:
      return Variant::bstr(QStringLiteral("150 15150 30150"));
  }
}

// Every member is reached through Invoke, with no network and no drive:
// gets and methods answer in their declared result type, puts succeed.
TEST_F(ControlDispatchTest, EveryDispatchIdIsReachedByInvoke) {
  DiscoraHost host;
  // Method members go through call and properties through get; each must return S_OK with the
  // result type the type library declares. Each writable property must accept a sample value.
  for (const com::MemberDesc &member : discoraTypeInfo().members) {
    std::vector<Variant> args;
    for (const com::ParamDesc &param : member.params) args.push_back(sampleArgument(param.type));
    if (member.hasGet()) {
      const com::CallResult r = member.kind == com::MemberKind::Method ? host.call(member.id, args)
                                                                       : host.get(member.id, args);
      EXPECT_EQ(r.hr, com::S_OK) << member.name.toStdString();
      EXPECT_EQ(r.value.vt(), member.result) << member.name.toStdString();
    }
    if (member.hasPut()) {
      EXPECT_EQ(host.put(member.id, sampleArgument(member.putValue.type)).hr, com::S_OK)
          << member.name.toStdString();
    }
  }
  // Without an address or a local folder the lookups only told the host.
  ASSERT_FALSE(host.errors.empty());
  for (const auto &e : host.errors) EXPECT_TRUE(e.number == 8880 || e.number == 8885) << e.number;
}

TEST_F(ControlDispatchTest, TheCdWindowsArgumentFormsAreAccepted) {
  DiscoraHost host;
  // CDDBInterface from a list position (16-bit), mode and flags as literals.
  EXPECT_TRUE(host.put(id::CDDBInterface, Variant::i2(2)).ok());
  EXPECT_EQ(host.get(id::CDDBInterface).value, Variant::i4(ASPI));
  EXPECT_TRUE(host.put(id::CDDBMode, Variant::i4(SUBMIT)).ok());
  EXPECT_EQ(host.get(id::CDDBMode).value, Variant::i4(SUBMIT));
  com::VariantBool yes = com::VARIANT_TRUE;
  EXPECT_TRUE(host.put(id::AllowSubmission, Variant::refBool(&yes)).ok());
  EXPECT_TRUE(host.put(id::UseFirstMatch, Variant::i2(0)).ok());
  QString server = QStringLiteral("127.0.0.1:1");
  EXPECT_TRUE(host.put(id::CDDBServer, Variant::refBstr(&server)).ok());
  EXPECT_EQ(host.text(id::CDDBServer), server);

  ASSERT_EQ(
      host.call(id::LookupMediaByToc, {Variant::bstr(QStringLiteral("150 15150 30150"))}).value,
      Variant::i4(MATCH_NONE));  // no address: nothing asked of the network
  // The TOC is kept even with no match: three offsets give two tracks, each lasting (15150 - 150)
  // / 75 = 200 seconds, which GetTrackTime returns.
  EXPECT_EQ(host.get(id::GetAlbumTracks).value, Variant::i4(2));
  // The track index by reference, as a Long, or as text; none is changed.
  std::int16_t index = 1;
  std::int32_t longIndex = 2;
  QString textIndex = QStringLiteral("1");
  EXPECT_EQ(host.get(id::GetTrackTime, {Variant::refI2(&index)}).value, Variant::i2(200));
  EXPECT_EQ(host.get(id::GetTrackTime, {Variant::refI4(&longIndex)}).value, Variant::i2(200));
  EXPECT_EQ(host.get(id::GetTrackTime, {Variant::refBstr(&textIndex)}).value, Variant::i2(200));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(longIndex, 2);
  EXPECT_EQ(host.get(id::GetTrackName, {Variant::i4(1)}).value, Variant::bstr({}));
  EXPECT_EQ(host.call(id::GetServerSites).value.vt(), com::VT_I2);
  // 65 seconds are written as minutes and two-digit seconds, 1:05.
  std::int16_t seconds = 65;
  EXPECT_EQ(host.call(id::SecondsToTimeString, {Variant::refI2(&seconds)}).value,
            Variant::bstr(QStringLiteral("1:05")));
}

TEST_F(ControlDispatchTest, WrongCallsGetTheirErrorAndNeverCrash) {
  DiscoraHost host;
  const Variant toc = Variant::bstr(QStringLiteral("150 15150 30150"));
  // Expected failures are a count error for a missing or extra argument, and a type error for text
  // where a number is wanted or for a null TOC. 40000 as a 16-bit index overflows, and a get of a
  // write-only property, an unknown id or no call flags gives member-not-found.
  const struct {
    const char *what;
    com::DispId member;
    com::InvokeFlags flags;
    std::vector<Variant> args;
    com::HRESULT hr;
  } cases[] = {
      {"index left out",
       id::GetTrackName,
       com::DISPATCH_PROPERTYGET,
       {},
       com::DISP_E_BADPARAMCOUNT},
      {"argument to a plain get",
       id::GetMediaID,
       com::DISPATCH_PROPERTYGET,
       {Variant::i2(1)},
       com::DISP_E_BADPARAMCOUNT},
      {"two TOCs",
       id::LookupMediaByToc,
       com::DISPATCH_METHOD,
       {toc, toc},
       com::DISP_E_BADPARAMCOUNT},
      {"text index",
       id::GetTrackName,
       com::DISPATCH_PROPERTYGET,
       {Variant::bstr(QStringLiteral("abc"))},
       com::DISP_E_TYPEMISMATCH},
      {"index beyond 16 bits",
       id::GetTrackName,
       com::DISPATCH_PROPERTYGET,
       {Variant::i4(40000)},
       com::DISP_E_OVERFLOW},
      {"null TOC",
       id::LookupMediaByToc,
       com::DISPATCH_METHOD,
       {Variant::null()},
       com::DISP_E_TYPEMISMATCH},
      {"missing TOC",
       id::LookupMediaByToc,
       com::DISPATCH_METHOD,
       {Variant::missing()},
       com::DISP_E_PARAMNOTOPTIONAL},
      {"error number as text",
       id::ErrDesc,
       com::DISPATCH_METHOD,
       {Variant::bstr(QStringLiteral("x"))},
       com::DISP_E_TYPEMISMATCH},
      {"get of a write-only property",
       id::UseFirstMatch,
       com::DISPATCH_PROPERTYGET,
       {},
       com::DISP_E_MEMBERNOTFOUND},
      {"unknown id", 0x12345, com::DISPATCH_METHOD, {}, com::DISP_E_MEMBERNOTFOUND},
      {"no flags", id::GetMediaID, 0, {}, com::DISP_E_MEMBERNOTFOUND},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(com::invoke(host.control(), c.member, c.flags, c.args).hr, c.hr) << c.what;
  }
  // Puts fail the same way: GetMediaID has no put, CDDBInterface takes no text, and 99999999999
  // overflows PopUpLocTop.
  EXPECT_EQ(host.put(id::GetMediaID, Variant::bstr({})).hr, com::DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(host.put(id::CDDBInterface, Variant::bstr(QStringLiteral("AUTO"))).hr,
            com::DISP_E_TYPEMISMATCH);
  EXPECT_EQ(host.put(id::PopUpLocTop, Variant::bstr(QStringLiteral("99999999999"))).hr,
            com::DISP_E_OVERFLOW);

  // A disc length beyond 16 bits is the member's own failure.
  const com::CallResult overflow =
      host.get(id::CalMediaID, {Variant::bstr(QStringLiteral("150 3000000"))});
  EXPECT_EQ(overflow.hr, com::DISP_E_EXCEPTION);
  EXPECT_EQ(overflow.excepInfo.scode, com::CTL_E_OVERFLOW);
  // CalAlbumlength still returns 3000000 / 75 - 150 / 75 = 40000 - 2 = 39998 as a Long for the
  // same TOC.
  EXPECT_EQ(host.get(id::CalAlbumlength, {Variant::bstr(QStringLiteral("150 3000000"))}).value,
            Variant::i4(39998));
}

TEST_F(ControlDispatchTest, DiscIdArithmeticAnswersThroughTheInterface) {
  DiscoraHost host;
  // Each TOC gives track start offsets and then the end offset, in frames of 1/75 second. For "150
  // 15150 30150", each track is 15000 / 75 = 200 seconds, the length is 30150 / 75 - 150 / 75 =
  // 400, and the id is 06 (digit sums of the start seconds 2 and 202: 2 + 4), then 0190 (400 in
  // hex), then 02 (the track count). In "150 224 300" the track times are truncated: 74 / 75 gives
  // 0 and 76 / 75 gives 1.
  const struct {
    const char *toc;
    const char *id;
    qint32 length;
    const char *tracks;
  } cases[] = {
      {"150 10000", "02008301", 131, "131"},
      {" 150 10000 ", "02008301", 131, "131"},
      {"150 15150 30150", "06019002", 400, "200 200"},
      {"150", "", 0, ""},
      {"", "", 0, ""},
      {"150 224 300", "04000202", 2, "0 1"},
  };
  for (const auto &c : cases) {
    const Variant toc = Variant::bstr(QLatin1String(c.toc));
    EXPECT_EQ(host.text(id::CalTracklength, {toc}), QLatin1String(c.tracks)) << c.toc;
    EXPECT_EQ(host.number(id::CalAlbumlength, {toc}), c.length) << c.toc;
    EXPECT_EQ(host.text(id::CalMediaID, {toc}), QLatin1String(c.id)) << c.toc;
  }
}

// The handler releases the control while the control is raising 8880 inside GetServerSites. The
// call must still return 0 through the raw pointer, and afterwards the ComPtr is empty.
TEST_F(ControlDispatchTest, AHandlerThatLetsGoOfTheControlDoesNotEndTheCall) {
  com::ComPtr<_Discora> control = Discora::create();
  _Discora *raw = control.get();
  auto sink = com::DispatchSink::create(DIID_DiscoraEvents,
                                        [&](com::DispId, const auto &) { control.reset(); });
  ASSERT_NE(com::connectSink(raw, DIID_DiscoraEvents, sink.get()), 0u);
  // GetServerSites without an address raises 8880 inside the call.
  EXPECT_EQ(com::callMethod(raw, id::GetServerSites).value, Variant::i2(0));
  EXPECT_FALSE(control);
}

}  // namespace
}  // namespace varelune::discora
