// The HTTP layer against the loopback server of tests/tools.

#include "platform/inet/wininet.h"

#include <cstdlib>

#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/cddbserver.h"

using namespace varelune::inet;
using testing_support::CddbServer;
using testing_support::recordedHeader;

namespace {

// Closes the handle when the test leaves scope. A failed open leaves the handle null, and then
// nothing is closed.
struct Closer {
  HINTERNET handle;
  ~Closer() {
    if (handle) InternetCloseHandle(handle);
  }
};

// Reads 2048-byte blocks until a read either fails or returns zero bytes, which marks the end of
// the body; ok tells the two endings apart.
std::string readAll(HINTERNET file, bool *ok = nullptr) {
  std::string body;
  char block[2048];
  std::uint32_t read = 0;
  bool success = true;
  // success keeps the result of the last read, so after the loop it is false only when a read
  // failed.
  while ((success = InternetReadFile(file, block, sizeof block, &read)) && read > 0) {
    body.append(block, read);
  }
  if (ok) *ok = success;
  return body;
}

class Inet : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db_.isValid());
    // The title is 3000 copies of one character that takes three bytes in UTF-8. The answer is
    // therefore over 9000 bytes and needs several reads.
    ASSERT_TRUE(testing_support::writeXmcdEntry(
        db_.path(), QStringLiteral("rock"), QStringLiteral("0a0b0c0d"),
        {QStringLiteral("# xmcd"), QStringLiteral("DISCID=0a0b0c0d"),
         QStringLiteral("DTITLE=") + QString(3000, QChar(0x6E2C)), QStringLiteral("PLAYORDER=")}));
    ASSERT_TRUE(server_.start()) << server_.error().toStdString();
    // The first two limits are in milliseconds. TearDown restores the defaults so that no test
    // carries its limits into the next.
    setTransferLimits({2000, 2000, 1 << 20});
    // This agent string is checked later as the User-Agent header the server records.
    root_ = InternetOpenA("Discora", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    ASSERT_NE(root_, nullptr);
  }
  void TearDown() override {
    InternetCloseHandle(root_);
    setTransferLimits({});
  }

  std::string url(const char *path) const {
    return server_.url(QString::fromLatin1(path)).toStdString();
  }

  QTemporaryDir db_;
  // db_ is declared first, so its directory already exists when the server is built on it.
  CddbServer server_{db_.path()};
  HINTERNET root_ = nullptr;
};

// Reads the entry that SetUp wrote.
const char kRead[] = "/~cddb/cddb.cgi?cmd=cddb+read+rock+0a0b0c0d&hello=a+b+c+d&proto=6";

}  // namespace

TEST_F(Inet, GetReadsTheWholeBodyInBlocks) {
  Closer file{InternetOpenUrlA(root_, url(kRead).c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0)};
  ASSERT_NE(file.handle, nullptr) << GetLastError();
  bool ok = false;
  const std::string body = readAll(file.handle, &ok);
  EXPECT_TRUE(ok);
  EXPECT_GT(body.size(), 9000u);
  const QString text = QString::fromUtf8(body);
  EXPECT_TRUE(text.startsWith(QStringLiteral("210 rock 0a0b0c0d")));
  EXPECT_TRUE(text.contains(QString(3000, QChar(0x6E2C))));
  EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n.\r\n")));
  // This is the text form of the status. length comes back as the number of characters written, 3
  // for "200".
  char status[100] = {};
  std::uint32_t length = sizeof status;
  ASSERT_TRUE(HttpQueryInfoA(file.handle, HTTP_QUERY_STATUS_CODE, status, &length, nullptr));
  EXPECT_STREQ(status, "200");
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(recordedHeader(server_.requests().last(), QStringLiteral("User-Agent")),
            QStringLiteral("Discora"));
}

TEST_F(Inet, ErrorPagesAreBodiesWithTheirStatus) {
  Closer file{InternetOpenUrlA(root_, url("/no/such/page").c_str(), nullptr, 0, 0, 0)};
  ASSERT_NE(file.handle, nullptr);
  EXPECT_NE(readAll(file.handle).find("Not Found"), std::string::npos);
  std::uint32_t number = 0;
  std::uint32_t length = sizeof number;
  // With HTTP_QUERY_FLAG_NUMBER, the status is written as a 32-bit number.
  ASSERT_TRUE(HttpQueryInfoA(file.handle, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &number,
                             &length, nullptr));
  EXPECT_EQ(number, 404u);
  char small[2];
  length = sizeof small;
  // Two bytes cannot hold "404" and its terminator, so the call fails and length reports the 4
  // bytes needed.
  EXPECT_FALSE(HttpQueryInfoA(file.handle, HTTP_QUERY_STATUS_CODE, small, &length, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(length, 4u);
}

TEST_F(Inet, UrlsAreCheckedAndEncoded) {
  // Only http is accepted. A CR LF in the URL is refused rather than split into a header, and the
  // .invalid domain never resolves.
  const struct {
    std::string url;
    std::uint32_t error;
  } rows[] = {
      {"ftp://127.0.0.1/x", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"file:///etc/passwd", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"no scheme at all", ERROR_INTERNET_INVALID_URL},
      {url("/~cddb/cddb.cgi?cmd=proto\r\nX-Injected: 1"), ERROR_INTERNET_INVALID_URL},
      {"http://nonexistent.invalid/", ERROR_INTERNET_NAME_NOT_RESOLVED},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(InternetOpenUrlA(root_, row.url.c_str(), nullptr, 0, 0, 0), nullptr) << row.url;
    EXPECT_EQ(GetLastError(), row.error) << row.url;
  }
  // The space becomes %20, and each raw byte above 0x7F is percent-encoded on its own before the
  // request goes out.
  Closer file{InternetOpenUrlA(root_, (url("/~cddb/cddb.cgi?cmd=proto&x=a b") + "\xc3\xa9").c_str(),
                               nullptr, 0, 0, 0)};
  ASSERT_NE(file.handle, nullptr);
  EXPECT_EQ(server_.requests().last().value(QStringLiteral("path")).toString(),
            QStringLiteral("/~cddb/cddb.cgi?cmd=proto&x=a%20b%C3%A9"));
}

TEST_F(Inet, PostSendsHeadersAndBodyAndRefusesBadHeaders) {
  Closer connection{InternetConnectA(root_, "127.0.0.1", server_.port(), nullptr, nullptr,
                                     INTERNET_SERVICE_HTTP, 0, 0)};
  ASSERT_NE(connection.handle, nullptr);
  // The refused blocks are a line without a colon, a bare CR, a bare LF, a space in a name, and a
  // control character in a value.
  const char *badBlocks[] = {"X-A: 1\r\nno colon here\r\n", "X-A: 1\rX-B: 2\r\n",
                             "X-A: a\nX-B: b\r\n", "Bad Name: 1\r\n", "X-A: bell\x07\r\n"};
  for (const char *block : badBlocks) {
    Closer request{HttpOpenRequestA(connection.handle, "POST", "/~cddb/submit.cgi", "HTTP/1.0",
                                    nullptr, nullptr, 0, 0)};
    // A length of -1 means the block is a NUL-terminated string.
    EXPECT_FALSE(HttpSendRequestA(request.handle, block, static_cast<std::uint32_t>(-1), "x", 1))
        << block;
    EXPECT_EQ(GetLastError(), ERROR_HTTP_INVALID_HEADER) << block;
  }
  // Bad headers are refused before anything reaches the server.
  EXPECT_TRUE(server_.requestsTo(QStringLiteral("/~cddb/submit.cgi")).isEmpty());

  Closer request{HttpOpenRequestA(connection.handle, "POST", "/~cddb/submit.cgi", "HTTP/1.0",
                                  nullptr, nullptr, INTERNET_FLAG_RELOAD, 0)};
  // An empty value is allowed and passed on.
  const std::string headers =
      "Category: rock\r\nDiscid: 0a0b0c0d\r\nUser-Email: a@b.org\r\nSubmit-Mode: test\r\n"
      "Empty: \r\nContent-Length: 999\r\n";
  const std::string body = "# xmcd\r\nDISCID=0a0b0c0d\r\nPLAYORDER=\r\n";
  ASSERT_TRUE(HttpSendRequestA(request.handle, headers.c_str(),
                               static_cast<std::uint32_t>(headers.size()), body.data(),
                               static_cast<std::uint32_t>(body.size())));
  EXPECT_EQ(readAll(request.handle), "200 OK, submission has been sent.\r\n");
  const QJsonObject post = server_.requestsTo(QStringLiteral("/~cddb/submit.cgi")).first();
  EXPECT_EQ(post.value(QStringLiteral("version")).toString(), QStringLiteral("HTTP/1.0"));
  EXPECT_EQ(post.value(QStringLiteral("body")).toString(), QString::fromStdString(body));
  // The length on the wire is the body's, whatever the caller wrote.
  EXPECT_EQ(recordedHeader(post, QStringLiteral("Content-Length")), QString::number(body.size()));
  EXPECT_EQ(recordedHeader(post, QStringLiteral("Category")), QStringLiteral("rock"));
  // No Content-Type or Expect header is added for the body.
  EXPECT_TRUE(recordedHeader(post, QStringLiteral("Content-Type")).isEmpty());
  EXPECT_TRUE(recordedHeader(post, QStringLiteral("Expect")).isEmpty());
}

TEST_F(Inet, BrokenAnswersFailWithTheirNumbers) {
  // Each mode makes the test server answer in one broken way. When opens is set, InternetOpenUrl
  // still returns a handle, and the error comes from reading the body.
  const struct {
    const char *mode;
    bool opens;  // the headers came, the body breaks off
    std::uint32_t error;
  } rows[] = {
      {"slow", false, ERROR_INTERNET_TIMEOUT},
      {"slowbody", true, ERROR_INTERNET_TIMEOUT},
      {"close", false, ERROR_HTTP_INVALID_SERVER_RESPONSE},
      {"reset", false, ERROR_INTERNET_CONNECTION_RESET},
      {"truncate", true, ERROR_INTERNET_CONNECTION_ABORTED},
      {"garbage", false, ERROR_HTTP_INVALID_SERVER_RESPONSE},
      {"huge", true, ERROR_HTTP_INVALID_SERVER_RESPONSE},
      // An answer's head too long to hold is the answer's fault: never "not
      // enough memory" or a reset connection.
      {"longstatus", false, ERROR_HTTP_INVALID_SERVER_RESPONSE},
      {"longheader", false, ERROR_HTTP_INVALID_SERVER_RESPONSE},
      {"manyheaders", false, ERROR_HTTP_INVALID_SERVER_RESPONSE},
  };
  for (const auto &row : rows) {
    // Rows that must time out get a short limit; the others a generous one,
    // so that only their fault can end them on a loaded machine.
    const bool timesOut = row.error == ERROR_INTERNET_TIMEOUT;
    setTransferLimits({timesOut ? 3000 : 30000, timesOut ? 3000 : 30000, 1 << 20});
    // The server's delay is far beyond our limits: only our own time-out
    // can end a slow row, however loaded the machine.
    ASSERT_TRUE(server_.setMode(QString::fromLatin1(row.mode), 20)) << row.mode;
    Closer file{InternetOpenUrlA(root_, url(kRead).c_str(), nullptr, 0, 0, 0)};
    // When the open fails, the error is already waiting in GetLastError.
    if (!row.opens) {
      EXPECT_EQ(file.handle, nullptr) << row.mode;
      EXPECT_EQ(GetLastError(), row.error) << row.mode;
    } else {
      ASSERT_NE(file.handle, nullptr) << row.mode << " " << GetLastError();
      bool ok = true;
      // Reading ends in failure rather than at the end of the body.
      readAll(file.handle, &ok);
      EXPECT_FALSE(ok) << row.mode;
      EXPECT_EQ(GetLastError(), row.error) << row.mode;
    }
  }
}

TEST_F(Inet, TimeoutOptionOfTheRootHandle) {
  setTransferLimits({30000, 30000, 1 << 20});
  ASSERT_TRUE(server_.setMode(QStringLiteral("slow"), 20));
  // A receive timeout of 300 ms, set on the root handle, applies to the requests opened from it.
  const std::uint32_t timeoutMs = 300;
  ASSERT_TRUE(
      InternetSetOptionA(root_, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeoutMs, sizeof timeoutMs));
  // Without the option the 30-second limit would let the answer come.
  EXPECT_EQ(InternetOpenUrlA(root_, url(kRead).c_str(), nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
}

namespace {
// The hook is a plain function without context, so the count lives in a global that the test
// resets.
int waits = 0;
void countWait() {
  ++waits;
}
}  // namespace

TEST_F(Inet, ATasksRequestsShareItsBudgetAndTheHookRunsWhileTheyWait) {
  setTransferLimits({30000, 30000, 1 << 20});
  ASSERT_TRUE(server_.setMode(QStringLiteral("slow"), 20));
  const qsizetype before = server_.requests().size();
  waits = 0;
  {
    // Sets a budget of 1500 ms shared by every request made while the scope lives, with countWait
    // called during their waits.
    const RequestScope task(1500, countWait);
    // The first request spends the budget, well before the 30-second limit.
    EXPECT_EQ(InternetOpenUrlA(root_, url(kRead).c_str(), nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
    // About every 20 ms of the 1.5 s; a loaded machine calls it less often.
    EXPECT_GE(waits, 10);
    // The next one gets nothing left and asks nothing of the server.
    EXPECT_EQ(InternetOpenUrlA(root_, url(kRead).c_str(), nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
  }
  // The second request never reached the server.
  EXPECT_EQ(server_.requests().size(), before + 1);  // the first request alone
  // Outside the task: no budget, no hook.
  ASSERT_TRUE(server_.setMode(QStringLiteral("normal")));
  const int waitsBefore = waits;
  // Normal mode answers at once, and the scope is gone, so the hook is not called.
  Closer file{InternetOpenUrlA(root_, url(kRead).c_str(), nullptr, 0, 0, 0)};
  EXPECT_NE(file.handle, nullptr) << GetLastError();
  EXPECT_EQ(waits, waitsBefore);
}

TEST_F(Inet, HandlesAreCheckedAndClosedWithTheirParent) {
  // A second root, so that its child can be closed along with it below.
  HINTERNET root = InternetOpenA("Discora", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  HINTERNET file = InternetOpenUrlA(root, url(kRead).c_str(), nullptr, 0, 0, 0);
  ASSERT_NE(file, nullptr);
  std::uint32_t read = 0;
  char byte;
  // A file handle cannot stand in for a root handle.
  EXPECT_FALSE(
      InternetConnectA(file, "127.0.0.1", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  // Closing the root closes its file handle too, so reading from that handle and closing it again
  // both fail.
  ASSERT_TRUE(InternetCloseHandle(root));
  EXPECT_FALSE(InternetReadFile(file, &byte, 1, &read));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(InternetCloseHandle(file));
  // A host name with a path in it is refused.
  EXPECT_EQ(
      InternetConnectA(root_, "evil.org/x", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0),
      nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_URL);
  // A CR LF in the agent would break the header, so the open is refused.
  EXPECT_EQ(InternetOpenA("Agent\r\nX: 1", 0, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(Inet, ProxiesFromTheEnvironment) {
  const std::string proxy = "http://" + server_.server().toStdString();
  // The proxy is the test server itself, so the .invalid host is never resolved and the server
  // records the full URL as the request path.
  setenv("http_proxy", proxy.c_str(), 1);
  // Both spellings of no_proxy are cleared so that nothing exempts the remote host.
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");
  const char remote[] = "http://cddb.example.invalid/~cddb/cddb.cgi?cmd=proto&hello=a+b+c+d";
  {
    Closer file{InternetOpenUrlA(root_, remote, nullptr, 0, 0, 0)};
    ASSERT_NE(file.handle, nullptr) << GetLastError();
    EXPECT_EQ(readAll(file.handle), "200 CDDB protocol level: current 1, supported 6\r\n");
    EXPECT_EQ(server_.requests().last().value(QStringLiteral("path")).toString(),
              QString::fromLatin1(remote));
  }
  {
    // Direct access ignores the environment.
    Closer direct{InternetOpenA("Discora", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0)};
    // A direct handle tries to resolve the host itself, and fails.
    EXPECT_EQ(InternetOpenUrlA(direct.handle, remote, nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_NAME_NOT_RESOLVED);
  }
  // Loopback never goes through the proxy, even a dead one.
  setenv("http_proxy", "http://127.0.0.1:9", 1);
  Closer local{InternetOpenUrlA(root_, url(kRead).c_str(), nullptr, 0, 0, 0)};
  EXPECT_NE(local.handle, nullptr) << GetLastError();
  // The variable is cleared so that later tests run without a proxy.
  unsetenv("http_proxy");
}

TEST(InetErrors, EveryNumberHasAText) {
  // Each code the layer reports must have a message.
  for (std::uint32_t code :
       {ERROR_INTERNET_TIMEOUT, ERROR_INTERNET_NAME_NOT_RESOLVED, ERROR_INTERNET_CANNOT_CONNECT,
        ERROR_INTERNET_CONNECTION_ABORTED, ERROR_INTERNET_CONNECTION_RESET,
        ERROR_HTTP_INVALID_SERVER_RESPONSE, ERROR_HTTP_INVALID_HEADER, ERROR_INTERNET_INVALID_URL,
        ERROR_INTERNET_UNRECOGNIZED_SCHEME, ERROR_INVALID_HANDLE, ERROR_INSUFFICIENT_BUFFER}) {
    EXPECT_FALSE(internetErrorText(code).empty()) << code;
  }
  // A code the layer does not know gets empty text.
  EXPECT_TRUE(internetErrorText(4711).empty());
}
