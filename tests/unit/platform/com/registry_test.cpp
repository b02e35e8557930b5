/*
 * Tests the file-backed class registry. It covers registering and unregistering an in-process
 * server, and looking classes up by ProgID and CLSID. It also checks that bad input and damaged
 * files are refused, that keys ignore case, and that concurrent writers keep every entry. Further
 * tests cover the failure codes of instance creation and where the default file lives. Every
 * fixture test works on a file in a subfolder of a fresh temporary directory; the subfolder does
 * not exist yet, so the first registration has to create it.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <dlfcn.h>

#include "platform/com/create.h"
#include "platform/com/registration.h"
#include "platform/com/registry.h"
#include "tests/support/fixtures.h"

namespace varelune::com {
namespace {

// The class and type library ids that the sample registration uses.
const CLSID kClass =
    makeGuid(0x2537e077, 0xbfed, 0x464e, 0x8f, 0x14, 0x8f, 0xb0, 0x6c, 0x8b, 0x27, 0x64);
const Guid kLib =
    makeGuid(0xf87df454, 0x3b1a, 0x4418, 0xaf, 0xfd, 0xd6, 0x4d, 0x65, 0x76, 0x59, 0xae);

// The description holds quotes and a backslash, so its escaping in the file is checked on the way
// back. control and typeLib add the Control and TypeLib keys checked below.
ServerRegistration sample(const QString &path = QStringLiteral("/opt/lib/libSample.so")) {
  ServerRegistration server;
  server.clsid = kClass;
  server.progId = QStringLiteral("SampleLib.Sample");
  server.description = QStringLiteral("Sample \"quoted\" \\ class");
  server.libraryPath = path;
  server.control = true;
  server.typeLib = kLib;
  server.typeLibHelp = QStringLiteral("Sample Control");
  server.interfaces = {{makeGuid(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11), QStringLiteral("_Sample")}};
  return server;
}

class RegistryTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path() const { return dir.filePath(QStringLiteral("sub/registry.reg")); }
};

TEST_F(RegistryTest, RegistrationRoundTripsThroughTheFile) {
  ASSERT_EQ(registerServer(sample(), path()), S_OK);
  CLSID found;
  // ProgIDs are looked up without regard to case.
  ASSERT_EQ(clsidFromProgId(QStringLiteral("samplelib.sample"), &found, path()), S_OK);
  EXPECT_EQ(found, kClass);
  QString library;
  ASSERT_EQ(inprocServerPath(kClass, &library, path()), S_OK);
  EXPECT_EQ(library, QStringLiteral("/opt/lib/libSample.so"));

  RegistryStore store(path());
  ASSERT_TRUE(store.load().ok());
  const QString cls = QStringLiteral("CLSID\\") + kClass.toString();
  // Value names also ignore case. sample() sets no threading model, so Apartment is the value
  // registerServer writes on its own.
  EXPECT_EQ(store.value(cls + QStringLiteral("\\InprocServer32"), QStringLiteral("threadingmodel")),
            QStringLiteral("Apartment"));
  EXPECT_TRUE(store.hasKey(cls + QStringLiteral("\\Control")));
  EXPECT_EQ(store.value(cls), QStringLiteral("Sample \"quoted\" \\ class"));
  // The type library's help text is the default value of its 1.0 key.
  EXPECT_EQ(store.value(QStringLiteral("TypeLib\\") + kLib.toString() + QStringLiteral("\\1.0")),
            QStringLiteral("Sample Control"));

  ASSERT_EQ(unregisterServer(sample(), path()), S_OK);
  // After unregistering, both the ProgID and the class are gone, each reported with its own code.
  EXPECT_EQ(clsidFromProgId(QStringLiteral("SampleLib.Sample"), &found, path()), CO_E_CLASSSTRING);
  EXPECT_EQ(inprocServerPath(kClass, &library, path()), REGDB_E_CLASSNOTREG);
}

TEST_F(RegistryTest, UnregisteringLeavesAProgIdThatNamesAnotherClass) {
  ASSERT_EQ(registerServer(sample(), path()), S_OK);
  ServerRegistration other = sample(QStringLiteral("/opt/lib/libOther.so"));
  // A second class claiming the same ProgID takes it over, and it registers no type library.
  other.clsid = makeGuid(0xabcdef01, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
  other.typeLib = {};
  ASSERT_EQ(registerServer(other, path()), S_OK);
  // Unregistering the first class leaves the ProgID, because it now names the other class.
  ASSERT_EQ(unregisterServer(sample(), path()), S_OK);
  CLSID found;
  ASSERT_EQ(clsidFromProgId(QStringLiteral("SampleLib.Sample"), &found, path()), S_OK);
  EXPECT_EQ(found, other.clsid);
}

TEST_F(RegistryTest, BadNamesAndPathsAreRefused) {
  // These are refused in turn: an empty name, a backslash, the reserved word CLSID, a leading
  // digit, a space, and a name of 45 characters.
  for (const char *progId : {"", "Sample\\Lib", "CLSID", "1Sample", "Sample Lib",
                             "A.Very.Long.Name.That.Goes.Beyond.Forty.Chars"}) {
    ServerRegistration server = sample();
    server.progId = QLatin1String(progId);
    EXPECT_EQ(registerServer(server, path()), E_INVALIDARG) << progId;
    CLSID found;
    // A refused name is never written, so looking it up finds nothing.
    EXPECT_EQ(clsidFromProgId(server.progId, &found, path()), CO_E_CLASSSTRING) << progId;
  }
  // The library path must be absolute.
  EXPECT_EQ(registerServer(sample(QStringLiteral("relative/libSample.so")), path()), E_INVALIDARG);
  // Every refusal happens before the file is even created.
  EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(RegistryTest, ADamagedFileIsRefusedAndLeftAsItIs) {
  // The third line is neither a key nor a value, so loading fails and names that line.
  const QByteArray damaged = "Varelune COM Registry 1\n[HKEY_CLASSES_ROOT\\X]\nnot a value\n";
  ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("sub"))));
  ASSERT_TRUE(testing_support::writeFile(path(), damaged));
  RegistryStore store(path());
  const Status status = store.load();
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message.find("line 3"), std::string::npos);
  // A registry that cannot be read is not overwritten: registration fails, lookups fail with a
  // read error, and the bytes stay as they were written.
  EXPECT_EQ(registerServer(sample(), path()), SELFREG_E_CLASS);
  CLSID found;
  EXPECT_EQ(clsidFromProgId(QStringLiteral("SampleLib.Sample"), &found, path()), REGDB_E_READREGDB);
  EXPECT_EQ(testing_support::readFile(path()), damaged);
}

TEST_F(RegistryTest, KeysAreCaseBlindAndRemovedWithTheirSubkeys) {
  RegistryStore store(path());
  store.setValue(QStringLiteral("A\\B\\C"), QStringLiteral("Name"), QStringLiteral("1"));
  // An empty value name sets the key's default value, and "a\\b" is the same key as "A\\B".
  store.setValue(QStringLiteral("a\\b"), {}, QStringLiteral("default"));
  store.setValue(QStringLiteral("A\\BB"), {}, QStringLiteral("sibling"));
  // Subkeys are the direct children, in the spelling first written.
  EXPECT_EQ(store.subKeys(QStringLiteral("a")),
            (QStringList{QStringLiteral("B"), QStringLiteral("BB")}));
  EXPECT_EQ(store.value(QStringLiteral("A\\B\\C"), QStringLiteral("NAME")), QStringLiteral("1"));
  ASSERT_TRUE(store.save().ok());
  RegistryStore again(path());
  ASSERT_TRUE(again.load().ok());
  EXPECT_EQ(again.keys(), store.keys());
  // Removal takes the key and everything below it, but A\BB, a sibling that shares only the
  // prefix, stays.
  again.removeKey(QStringLiteral("a\\B"));
  EXPECT_FALSE(again.hasKey(QStringLiteral("A\\B\\C")));
  EXPECT_TRUE(again.hasKey(QStringLiteral("A\\BB")));
}

TEST_F(RegistryTest, ParallelRegistrationsKeepEveryClass) {
  // Eight threads register distinct classes into the same file at once. Every class must survive,
  // so no writer may lose another writer's read-modify-write.
  std::vector<std::thread> workers;
  std::vector<HRESULT> results(8, E_FAIL);
  for (int i = 0; i < 8; ++i) {
    // Each thread writes only its own element of results.
    workers.emplace_back([this, i, &results] {
      ServerRegistration server = sample(QStringLiteral("/opt/lib/lib%1.so").arg(i));
      server.clsid =
          makeGuid(0x10000000u + static_cast<unsigned>(i), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
      server.progId = QStringLiteral("Sample.Class%1").arg(i);
      server.typeLib = {};
      results[i] = registerServer(server, path());
    });
  }
  for (std::thread &worker : workers) worker.join();
  for (const HRESULT hr : results) EXPECT_EQ(hr, S_OK);
  for (int i = 0; i < 8; ++i) {
    CLSID found;
    EXPECT_EQ(clsidFromProgId(QStringLiteral("Sample.Class%1").arg(i), &found, path()), S_OK) << i;
  }
}

TEST_F(RegistryTest, CreationReportsWhatIsMissing) {
  void *object = nullptr;
  // Nothing is registered yet, so the ProgID itself is unknown.
  EXPECT_EQ(
      createInstanceByProgId(QStringLiteral("SampleLib.Sample"), IUnknown::iid, &object, path()),
      CO_E_CLASSSTRING);
  // The class is registered, but its library file does not exist; the loader's message is kept in
  // lastLibraryError.
  ASSERT_EQ(registerServer(sample(dir.filePath(QStringLiteral("missing.so"))), path()), S_OK);
  EXPECT_EQ(
      createInstanceByProgId(QStringLiteral("SampleLib.Sample"), IUnknown::iid, &object, path()),
      CO_E_DLLNOTFOUND);
  EXPECT_FALSE(lastLibraryError().isEmpty());
  // A real library that is no server: the Qt Core this test runs on.
  Dl_info qtCore{};
  // dladdr finds the file of the loaded library that holds qVersion.
  ASSERT_NE(dladdr(reinterpret_cast<void *>(&qVersion), &qtCore), 0);
  const QString notAServer = QFile::decodeName(qtCore.dli_fname);
  ASSERT_TRUE(QFile::exists(notAServer)) << qtCore.dli_fname;
  ASSERT_EQ(registerServer(sample(notAServer), path()), S_OK);
  // The library loads but is not a server. registerLibrary gives the same code, and object stays
  // null.
  EXPECT_EQ(createInstance(kClass, IUnknown::iid, &object, path()), CO_E_ERRORINDLL);
  EXPECT_EQ(registerLibrary(notAServer), CO_E_ERRORINDLL);
  EXPECT_EQ(object, nullptr);
  // A class that was never registered.
  EXPECT_EQ(
      createInstance(makeGuid(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9), IUnknown::iid, &object, path()),
      REGDB_E_CLASSNOTREG);
}

TEST(RegistryDefaultPathTest, FollowsTheEnvironmentElseTheDataFolder) {
  const QByteArray saved = qgetenv("VARELUNE_COM_REGISTRY");
  // When the variable is set, its value is used as it is.
  qputenv("VARELUNE_COM_REGISTRY", "/tmp/x/registry.reg");
  EXPECT_EQ(RegistryStore::defaultPath(), QStringLiteral("/tmp/x/registry.reg"));
  qunsetenv("VARELUNE_COM_REGISTRY");
  EXPECT_TRUE(RegistryStore::defaultPath().endsWith(QStringLiteral("/varelune/com-registry.reg")));
  // The variable is put back only if it had a non-empty value before.
  if (!saved.isEmpty()) qputenv("VARELUNE_COM_REGISTRY", saved);
}

}  // namespace
}  // namespace varelune::com
