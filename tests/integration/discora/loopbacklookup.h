#pragma once

// A lookup against the loopback CDDB server: a fresh library state and
// transfer limits around each test, a database folder for the server, and
// the CD window's lookup settings pointing the control at it.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "discora/librarystate.h"
#include "platform/inet/wininet.h"
#include "tests/support/cddbserver.h"
#include "tests/support/discorahost.h"

namespace varelune::discora {

using com::Variant;
using testing_support::CddbServer;
using testing_support::DialogScript;
using testing_support::DiscoraHost;
namespace id = dispid;

inline const QString kToc = QStringLiteral("150 15150 30150");  // disc id 06019002
inline const QString kDiscId = QStringLiteral("06019002");

class LoopbackLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    libraryState() = LibraryState{};
    savedLimits = inet::transferLimits();
    ASSERT_TRUE(db.isValid());
  }
  void TearDown() override {
    inet::setTransferLimits(savedLimits);
    libraryState() = LibraryState{};
  }
  bool startServer() {
    server = std::make_unique<CddbServer>(db.path());
    return server->start();
  }
  // The CD window's lookup settings; without a server, a port nothing
  // answers on.
  void configure(DiscoraHost &host, bool chooseAmongMatches = false) {
    host.put(id::CDDBServer,
             Variant::bstr(server ? server->server() : QStringLiteral("127.0.0.1:9")));
    host.put(id::EmailAddress, Variant::bstr(QStringLiteral("tester@example.org")));
    host.put(id::CDDBInterface, Variant::i2(0));
    host.put(id::CDDBMode, Variant::i4(SUBMIT));
    host.put(id::AllowSubmission, Variant::boolean(true));
    host.put(id::UseFirstMatch, Variant::boolean(!chooseAmongMatches));
  }

  QTemporaryDir db;
  std::unique_ptr<CddbServer> server;
  inet::TransferLimits savedLimits;
};

}  // namespace varelune::discora
