/*
 * Tests that register the library with the build's regdiscora tool into a registry file in a
 * temporary folder, named through VARELUNE_COM_REGISTRY. They then run discora_progid_client as a
 * separate process and match its printed lines. SetUp points the variable at the private store,
 * and TearDown restores or unsets it.
 */
#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "tests/support/fixtures.h"
#include "tests/support/paths.h"

namespace {

using testing_support::buildDir;
using testing_support::run;
using testing_support::testBinary;

// Registration by the setup's tool into a private store, and creation by
// ProgID from another program that knows nothing else.
class ProgIdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    registry = dir.filePath(QStringLiteral("data/com-registry.reg"));
    // Kept so TearDown can restore it; an empty value is treated as unset.
    saved = qgetenv("VARELUNE_COM_REGISTRY");
    qputenv("VARELUNE_COM_REGISTRY", registry.toUtf8());
  }
  void TearDown() override {
    if (saved.isEmpty()) {
      qunsetenv("VARELUNE_COM_REGISTRY");
    } else {
      qputenv("VARELUNE_COM_REGISTRY", saved);
    }
  }
  testing_support::ProcessOutput regdiscora(const QStringList &args) {
    return run(buildDir() + QStringLiteral("/regdiscora"), args);
  }
  testing_support::ProcessOutput client() {
    return run(testBinary(QStringLiteral("discora_progid_client")), {});
  }
  QTemporaryDir dir;
  QString registry;
  QByteArray saved;
};

TEST_F(ProgIdTest, ARegisteredControlIsCreatedAndCalledByAnotherProgram) {
  const QString library = buildDir() + QStringLiteral("/libDiscora.so");
  const auto reg = regdiscora({library});
  ASSERT_EQ(reg.exitCode, 0) << reg.err.toStdString();
  // The store is .reg text and must hold the ProgID's CLSID key and an InprocServer32 default
  // value naming the library.
  const QString store = QString::fromUtf8(testing_support::readFile(registry));
  EXPECT_TRUE(store.contains(QStringLiteral("[HKEY_CLASSES_ROOT\\DiscoraLib.Discora\\CLSID]")));
  EXPECT_TRUE(store.contains(QStringLiteral("InprocServer32]\n@=\"") + library + u'"'));

  const auto out = client();
  ASSERT_EQ(out.exitCode, 0) << out.out.toStdString() << out.err.toStdString();
  const QString text = QString::fromUtf8(out.out);
  // Each line may appear anywhere in the output. For example, 3725 seconds prints as "62:05" (62 ×
  // 60 + 5). The client sets no e-mail address, so GetServerSites returns 0 and fires one error
  // event.
  for (const char *line : {
           "created",
           "load hr=0x00000000",
           "CalMediaID id=0x6803000f",
           "CalMediaID hr=0x00000000 BSTR \"06019002\"",
           "SecondsToTimeString hr=0x00000000 BSTR \"62:05\"",
           "CDDBMode hr=0x00000000 I4 1",
           "PutCDDBInterface hr=0x00000000 EMPTY",
           "CDDBInterface hr=0x00000000 I4 3",
           "GetTrackName hr=0x8002000e",
           "connected yes",
           "event 1 I4 8880 BSTR \"Missing or Malformed Email address\"",
           "GetServerSites hr=0x00000000 I2 0",
           "released",
       }) {
    EXPECT_TRUE(text.contains(QLatin1String(line))) << line << "\n" << text.toStdString();
  }
}

TEST_F(ProgIdTest, AnUnregisteredControlCannotBeCreated) {
  const QString library = buildDir() + QStringLiteral("/libDiscora.so");
  ASSERT_EQ(regdiscora({library}).exitCode, 0);
  // After -u, creation fails at the first step, so the client exits 1, and the store no longer
  // names the ProgID.
  ASSERT_EQ(regdiscora({QStringLiteral("-u"), library}).exitCode, 0);
  const auto out = client();
  EXPECT_EQ(out.exitCode, 1);
  EXPECT_TRUE(out.out.startsWith("create hr=0x800401f3")) << out.out.toStdString();
  EXPECT_FALSE(QString::fromUtf8(testing_support::readFile(registry))
                   .contains(QStringLiteral("DiscoraLib")));
}

TEST_F(ProgIdTest, TheToolRefusesWhatIsNoServer) {
  // No arguments exit with 2, and a library that does not exist exits with 1 and that HRESULT on
  // stderr.
  EXPECT_EQ(regdiscora({}).exitCode, 2);
  const auto missing = regdiscora({dir.filePath(QStringLiteral("libNothing.so"))});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.contains("0x800401f8")) << missing.err.toStdString();
}

}  // namespace
