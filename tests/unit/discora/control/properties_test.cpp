/*
 * Checks the control's property defaults, its fixed-size banner, the email setter and the other
 * setters with their change notices, and the settings held in library state. It also checks error
 * descriptions by language and saving and loading through a property bag. Every test goes through
 * DiscoraHost and the interfaces the control exposes: IControlSize, IControlPicture, the
 * persistence object and a connected IPropertyNotifySink. PropertiesTest resets library state
 * before and after each test because language, interface and pop-up position live there and would
 * otherwise carry over. PersistenceTest reuses the same fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "discora/librarystate.h"
#include "platform/com/controlsize.h"
#include "platform/com/propertybag.h"
#include "tests/support/discorahost.h"

namespace varelune::discora {
namespace {

using testing_support::DiscoraHost;
namespace id = dispid;

class PropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override { libraryState() = LibraryState{}; }
  void TearDown() override { libraryState() = LibraryState{}; }
};

TEST_F(PropertiesTest, ANewControlHasTheDesignedDefaults) {
  DiscoraHost host;
  EXPECT_EQ(host.number(id::CDDBInterface), AUTO);
  EXPECT_EQ(host.number(id::CDDBMode), TEST);
  EXPECT_EQ(host.number(id::CDDBLanguage), ENGLISH);
  EXPECT_EQ(host.text(id::EmailAddress), QString());
  EXPECT_EQ(host.text(id::CDDBFilePath), QString());
  EXPECT_EQ(host.text(id::AppName), QStringLiteral("Discora"));
  EXPECT_EQ(host.text(id::AppVersion), QStringLiteral("1.6.2"));
  EXPECT_EQ(host.text(id::CDDBServer), QStringLiteral("gnudb.gnudb.org"));
  EXPECT_EQ(host.text(id::GetAlbumRevision), QStringLiteral("0"));
  // A fresh control reports that it is not dirty (S_FALSE).
  EXPECT_EQ(host.persist()->IsDirty(), com::S_FALSE);
  int width = 0, height = 0;
  auto size = com::ComPtr<_Discora>::share(host.control()).as<com::IControlSize>();
  ASSERT_TRUE(size);
  // The requested 500 by 200 extent is ignored; the control keeps 88 by 31.
  size->SetExtent(500, 200);
  size->GetExtent(&width, &height);
  EXPECT_EQ(width, 88);
  EXPECT_EQ(height, 31);
}

TEST_F(PropertiesTest, TheControlShowsItsBannerAtItsOwnSize) {
  DiscoraHost host;
  auto control = com::ComPtr<_Discora>::share(host.control());
  auto size = control.as<com::IControlSize>();
  auto picture = control.as<com::IControlPicture>();
  ASSERT_TRUE(size);
  ASSERT_TRUE(picture);
  // Whatever size the host asks for, the picture is drawn at the extent.
  size->SetExtent(300, 120);
  int width = 0, height = 0;
  ASSERT_EQ(size->GetExtent(&width, &height), com::S_OK);
  ASSERT_EQ(width, 88);
  ASSERT_EQ(height, 31);
  // Filled beforehand with a marker value, so any pixel the draw failed to write would show.
  std::vector<std::uint32_t> first(88 * 31, 0x12345678u);
  ASSERT_EQ(picture->DrawPicture(first.data(), width, height), com::S_OK);
  // A picture, not a fill: opaque, framed, and of several colours.
  std::set<std::uint32_t> colours(first.begin(), first.end());
  EXPECT_GE(colours.size(), 5u);
  // The top byte of every pixel is 0xFF, which is what the test counts as opaque.
  for (std::uint32_t pixel : first) ASSERT_EQ(pixel >> 24, 0xFFu);
  // Rows 0 and 30 are the top and bottom edges, and every pixel in them equals the corner colour,
  // which forms the frame.
  for (int x = 0; x < 88; ++x) {
    EXPECT_EQ(first[std::size_t(x)], first[0]) << x;
    EXPECT_EQ(first[std::size_t(30 * 88 + x)], first[0]) << x;
  }
  // The centre pixel, at row 15 and column 44, differs from the frame colour.
  EXPECT_NE(first[std::size_t(15 * 88 + 44)], first[0]);
  // The same banner for every draw and every control.
  DiscoraHost other;
  std::vector<std::uint32_t> second(88 * 31, 0);
  ASSERT_EQ(com::ComPtr<_Discora>::share(other.control())
                .as<com::IControlPicture>()
                ->DrawPicture(second.data(), 88, 31),
            com::S_OK);
  // A second control, drawing into a buffer filled with zeros, writes identical pixels.
  EXPECT_EQ(second, first);
  // Another size is refused and the buffer left alone.
  std::vector<std::uint32_t> wrong(300 * 120, 7u);
  EXPECT_EQ(picture->DrawPicture(wrong.data(), 300, 120), com::E_INVALIDARG);
  // A null buffer at the right size gives E_POINTER.
  EXPECT_EQ(picture->DrawPicture(nullptr, 88, 31), com::E_POINTER);
  // The refused draw wrote nothing, so all 300 by 120 entries still hold 7.
  EXPECT_EQ(std::count(wrong.begin(), wrong.end(), 7u), std::ptrdiff_t(wrong.size()));
}

TEST_F(PropertiesTest, TheAddressSetterStoresOnlyAddressesAndTrimsThem) {
  struct Case {
    const char *given;
    const char *stored;  // nullptr: ignored, the old address stays
  };
  const Case cases[] = {
      {"user@example.org", "user@example.org"},
      {"  user@example.org  ", "user@example.org"},
      {"", nullptr},
      {"user.example.org", nullptr},
      {"user@.example.org", nullptr},
      {"user@-host.org", nullptr},
      {"user@hostorg", nullptr},
      {"user@h.", "user@h."},
      {"@a.", "@a."},
      {"user@,x.y", "user@,x.y"},
      {"a@-b@c.d", "a@-b@c.d"},
      {"user@\xc3\xa4host.org", nullptr},
  };
  for (const Case &c : cases) {
    DiscoraHost host;
    std::vector<com::DispId> notices;
    auto sink = com::PropertyNotifySink::create([&](com::DispId p) { notices.push_back(p); });
    ASSERT_NE(com::connectSink(host.control(), com::IPropertyNotifySink::iid, sink.get()), 0u);
    ASSERT_TRUE(
        host.put(id::EmailAddress, DiscoraHost::bstr(QStringLiteral("old@example.org"))).ok());
    // Notices from storing the old address are cleared, so only the put under test is counted.
    notices.clear();
    EXPECT_TRUE(host.put(id::EmailAddress, DiscoraHost::bstr(QString::fromUtf8(c.given))).ok());
    const QString expected =
        c.stored ? QString::fromUtf8(c.stored) : QStringLiteral("old@example.org");
    EXPECT_EQ(host.text(id::EmailAddress), expected) << c.given;
    // A refused address sends no notice, and the put still reports success.
    EXPECT_EQ(notices.size(), c.stored ? 1u : 0u) << c.given;
  }
}

TEST_F(PropertiesTest, SettersStoreWithoutChecksAndNotifyTheHost) {
  DiscoraHost host;
  std::vector<com::DispId> notices;
  auto sink = com::PropertyNotifySink::create([&](com::DispId p) { notices.push_back(p); });
  ASSERT_NE(com::connectSink(host.control(), com::IPropertyNotifySink::iid, sink.get()), 0u);
  struct Put {
    com::DispId property;
    com::Variant value;
    bool notified;
  };
  // UseFirstMatch, AllowSubmission, QueryLocalDatabase and the two pop-up positions are stored
  // without a notice. Every other put here sends one notice with its own dispid. No value is
  // trimmed or range-checked: the spaces stay, and interface 7 is stored.
  const Put puts[] = {
      {id::UseFirstMatch, DiscoraHost::boolean(false), false},
      {id::AllowSubmission, DiscoraHost::i2(0), false},
      {id::QueryLocalDatabase, DiscoraHost::boolean(true), false},
      {id::PopUpLocTop, DiscoraHost::i4(1200), false},
      {id::PopUpLocLeft, DiscoraHost::i2(300), false},
      {id::AppName, DiscoraHost::bstr(QStringLiteral(" My App ")), true},
      {id::AppVersion, DiscoraHost::bstr(QStringLiteral("2.0 beta")), true},
      {id::CDDBServer, DiscoraHost::bstr(QStringLiteral("127.0.0.1:8080")), true},
      {id::CDDBInterface, DiscoraHost::i4(7), true},
      {id::CDDBMode, DiscoraHost::i2(SUBMIT), true},
      {id::CDDBLanguage, DiscoraHost::i4(FRENCH), true},
      {id::CDDBFilePath, DiscoraHost::bstr(QStringLiteral(" /srv/cddb ")), true},
  };
  for (const Put &p : puts) {
    notices.clear();
    EXPECT_TRUE(host.put(p.property, p.value).ok()) << p.property;
    EXPECT_EQ(notices,
              p.notified ? std::vector<com::DispId>{p.property} : std::vector<com::DispId>{})
        << p.property;
  }
  // After these puts the control reports that it is dirty (S_OK).
  EXPECT_EQ(host.persist()->IsDirty(), com::S_OK);
  EXPECT_EQ(host.text(id::AppName), QStringLiteral(" My App "));
  EXPECT_EQ(host.text(id::CDDBFilePath), QStringLiteral(" /srv/cddb "));
  EXPECT_EQ(host.number(id::CDDBInterface), 7);
  EXPECT_EQ(host.number(id::CDDBMode), SUBMIT);
  EXPECT_EQ(host.number(id::CDDBLanguage), FRENCH);
  // The pop-up positions are kept in library state, not in the control; the 16-bit 300 reads back
  // as 300.
  EXPECT_EQ(libraryState().popUpTop, 1200);
  EXPECT_EQ(libraryState().popUpLeft, 300);
}

TEST_F(PropertiesTest, LanguageInterfaceAndPopUpAreSharedByTheThreadsControls) {
  DiscoraHost first;
  ASSERT_TRUE(first.put(id::CDDBLanguage, DiscoraHost::i4(GERMAN)).ok());
  ASSERT_TRUE(first.put(id::CDDBInterface, DiscoraHost::i4(MCI)).ok());
  ASSERT_TRUE(first.put(id::PopUpLocTop, DiscoraHost::i4(1200)).ok());
  DiscoraHost second;  // InitNew puts the interface back to AUTO for all
  EXPECT_EQ(second.number(id::CDDBLanguage), GERMAN);
  // The first control now reads AUTO too, because the interface lives in library state.
  EXPECT_EQ(first.number(id::CDDBInterface), AUTO);
  // The new control's initialisation also puts the pop-up top back to 0.
  EXPECT_EQ(libraryState().popUpTop, 0);

  // Every later ProtocolError of every control is German.
  EXPECT_EQ(first.call(id::GetServerSites).value, com::Variant::i2(0));
  ASSERT_EQ(first.errors.size(), 1u);
  EXPECT_EQ(first.errors[0].number, 8880);
  EXPECT_EQ(first.errors[0].message, QStringLiteral("E-Mail-Adresse fehlt oder ist falsch"));
  EXPECT_TRUE(second.errors.empty());
}

TEST_F(PropertiesTest, ErrDescNamesLayerErrorsAndFallsBackByLanguage) {
  DiscoraHost host;
  // 12007 gets a description of its own, not the fallback text.
  const QString known = host.call(id::ErrDesc, {DiscoraHost::i4(12007)}).value.bstrVal();
  EXPECT_FALSE(known.isEmpty());
  EXPECT_NE(known, QStringLiteral("UnKnown Error"));
  const struct {
    qint32 language;
    const char *text;
  } fallbacks[] = {{ENGLISH, "UnKnown Error"},
                   {GERMAN, "Unbekannter Fehler"},
                   {FRENCH, "Erreur Inconnue"},
                   {5, "UnKnown Error"}};
  for (const auto &f : fallbacks) {
    host.put(id::CDDBLanguage, DiscoraHost::i4(f.language));
    EXPECT_EQ(host.call(id::ErrDesc, {DiscoraHost::i4(424242)}).value.bstrVal(),
              QString::fromUtf8(f.text));
  }
}

class PersistenceTest : public PropertiesTest {};

TEST_F(PersistenceTest, TheSevenPropertiesRoundTripThroughTheBag) {
  DiscoraHost original;
  original.put(id::AppName, DiscoraHost::bstr(QStringLiteral("Varelune")));
  original.put(id::AppVersion, DiscoraHost::bstr(QStringLiteral("2005")));
  original.put(id::CDDBInterface, DiscoraHost::i4(SPTI));
  original.put(id::CDDBMode, DiscoraHost::i4(SUBMIT));
  original.put(id::CDDBServer, DiscoraHost::bstr(QStringLiteral("cddb.example.org")));
  original.put(id::EmailAddress, DiscoraHost::bstr(QStringLiteral("me@example.org")));
  original.put(id::CDDBFilePath, DiscoraHost::bstr(QStringLiteral("/srv/cddb")));
  auto bag = com::PropertyBag::create();
  // Saving with the clear-dirty flag set leaves the control not dirty.
  ASSERT_EQ(original.persist()->Save(bag.get(), true, false), com::S_OK);
  EXPECT_EQ(original.persist()->IsDirty(), com::S_FALSE);
  // The properties are written under these bag names, in this order.
  EXPECT_EQ(bag->writeLog(), (QStringList{QStringLiteral("AppTitle"), QStringLiteral("AppVer"),
                                          QStringLiteral("CDDBIfc"), QStringLiteral("CDDBMode"),
                                          QStringLiteral("CDDBServer"), QStringLiteral("UserEmail"),
                                          QStringLiteral("CDDBFilePath")}));

  // Kept as form-data text and loaded into a new control.
  auto reloaded = com::PropertyBag::fromText(bag->toText());
  // The interface lives in library state, so it is set back to AUTO before the copy loads SPTI
  // from the bag.
  libraryState().currentInterface = AUTO;
  DiscoraHost copy;
  ASSERT_EQ(copy.persist()->Load(reloaded.get()), com::S_OK);
  for (const com::DispId p :
       {id::AppName, id::AppVersion, id::CDDBServer, id::EmailAddress, id::CDDBFilePath}) {
    EXPECT_EQ(copy.text(p), original.text(p)) << p;
  }
  EXPECT_EQ(copy.number(id::CDDBInterface), SPTI);
  EXPECT_EQ(copy.number(id::CDDBMode), SUBMIT);
  // Load reads the same names, in the same order, as Save wrote them.
  EXPECT_EQ(reloaded->readLog(), bag->writeLog());
}

TEST_F(PersistenceTest, DefaultsAreLeftOutButInterfaceAndModeAreAlwaysWritten) {
  DiscoraHost host;
  auto bag = com::PropertyBag::create();
  ASSERT_EQ(host.persist()->Save(bag.get(), true, false), com::S_OK);
  // With every value at its default, only CDDBIfc and CDDBMode are written, both as the 4-byte
  // integer 0.
  EXPECT_EQ(bag->names(), (QStringList{QStringLiteral("CDDBIfc"), QStringLiteral("CDDBMode")}));
  EXPECT_EQ(bag->value(QStringLiteral("CDDBIfc")), com::Variant::i4(0));
  EXPECT_EQ(bag->value(QStringLiteral("CDDBMode")), com::Variant::i4(0));
}

TEST_F(PersistenceTest, LoadingStoresValuesAsReadAndDefaultsWhatIsMissing) {
  auto bag = com::PropertyBag::create();
  // The address is stored as read; the check made by the setter does not apply to loading.
  bag->Write(QStringLiteral("UserEmail"), com::Variant::bstr(QStringLiteral("not an address")));
  // The values arrive as strings: "2" converts to ASPI, and "junk" does not convert, so the mode
  // gets its default TEST.
  bag->Write(QStringLiteral("CDDBIfc"), com::Variant::bstr(QStringLiteral("2")));
  bag->Write(QStringLiteral("CDDBMode"), com::Variant::bstr(QStringLiteral("junk")));
  DiscoraHost host;
  // Set beforehand to show that a name missing from the bag resets the property to its default
  // instead of keeping this value.
  host.put(id::CDDBServer, DiscoraHost::bstr(QStringLiteral("elsewhere.example.org")));
  ASSERT_EQ(host.persist()->Load(bag.get()), com::S_OK);
  EXPECT_EQ(host.text(id::EmailAddress), QStringLiteral("not an address"));
  EXPECT_EQ(host.number(id::CDDBInterface), ASPI);
  EXPECT_EQ(host.number(id::CDDBMode), TEST);
  EXPECT_EQ(host.text(id::CDDBServer), QStringLiteral("gnudb.gnudb.org"));
  EXPECT_EQ(host.text(id::AppName), QStringLiteral("Discora"));
  EXPECT_EQ(host.persist()->Load(nullptr), com::E_POINTER);
  com::CLSID clsid;
  EXPECT_EQ(host.persist()->GetClassID(&clsid), com::S_OK);
  EXPECT_EQ(clsid, CLSID_Discora);
}

}  // namespace
}  // namespace varelune::discora
