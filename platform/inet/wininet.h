#pragma once

// The HTTP client calls of the lookup control, over libcurl. Names, argument
// order and failure numbers follow the calls the control was designed for;
// the last error is per thread, as the control reads it right after a call.
//
// A request is performed when it is opened (InternetOpenUrlA) or sent
// (HttpSendRequestA); its body is then served by InternetReadFile. A body that
// broke off after the headers (reset, time-out, short read) fails the read
// that reaches the break, not the open.

#include <cstdint>
#include <string>

namespace varelune::inet {

struct InternetHandle;
using HINTERNET = InternetHandle *;

// Access types of InternetOpenA.
constexpr std::uint32_t INTERNET_OPEN_TYPE_PRECONFIG = 0;  // proxies from the environment
constexpr std::uint32_t INTERNET_OPEN_TYPE_DIRECT = 1;     // no proxy
constexpr std::uint32_t INTERNET_OPEN_TYPE_PROXY = 3;      // the proxy named in the call

constexpr std::uint32_t INTERNET_FLAG_RELOAD = 0x80000000u;
constexpr std::uint32_t INTERNET_SERVICE_HTTP = 3;
constexpr std::uint16_t INTERNET_DEFAULT_HTTP_PORT = 80;

// Info levels of HttpQueryInfoA (optionally or'ed with the number flag).
constexpr std::uint32_t HTTP_QUERY_CONTENT_TYPE = 1;
constexpr std::uint32_t HTTP_QUERY_STATUS_CODE = 19;
constexpr std::uint32_t HTTP_QUERY_RAW_HEADERS_CRLF = 22;
constexpr std::uint32_t HTTP_QUERY_FLAG_NUMBER = 0x20000000u;

// Options of InternetSetOptionA, values in milliseconds.
constexpr std::uint32_t INTERNET_OPTION_CONNECT_TIMEOUT = 2;
constexpr std::uint32_t INTERNET_OPTION_RECEIVE_TIMEOUT = 6;

// Failure numbers left by the calls (GetLastError).
constexpr std::uint32_t ERROR_INVALID_HANDLE = 6;
constexpr std::uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr std::uint32_t ERROR_INVALID_PARAMETER = 87;
constexpr std::uint32_t ERROR_INSUFFICIENT_BUFFER = 122;
constexpr std::uint32_t ERROR_INTERNET_TIMEOUT = 12002;
constexpr std::uint32_t ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr std::uint32_t ERROR_INTERNET_INVALID_URL = 12005;
constexpr std::uint32_t ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
constexpr std::uint32_t ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr std::uint32_t ERROR_INTERNET_OPERATION_CANCELLED = 12017;
constexpr std::uint32_t ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
constexpr std::uint32_t ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr std::uint32_t ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr std::uint32_t ERROR_INTERNET_CONNECTION_RESET = 12031;
constexpr std::uint32_t ERROR_INTERNET_SEC_CERT_ERRORS = 12055;
constexpr std::uint32_t ERROR_HTTP_HEADER_NOT_FOUND = 12150;
constexpr std::uint32_t ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
constexpr std::uint32_t ERROR_HTTP_INVALID_HEADER = 12153;
constexpr std::uint32_t ERROR_HTTP_REDIRECT_FAILED = 12156;
constexpr std::uint32_t ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;

// Limits of every request. The defaults keep a dead or dribbling server from
// blocking the window for long; tests shorten them.
struct TransferLimits {
  long connectTimeoutMs = 15000;  // until the connection stands
  long totalTimeoutMs = 60000;    // the whole request, body included
  long maxReplyBytes = 4L << 20;  // larger replies fail as invalid responses
};
TransferLimits transferLimits();
void setTransferLimits(const TransferLimits &limits);

// Called on the requesting thread about every kWaitSliceMs while a request
// waits for the network: a host keeps its window painting there.
using WaitHook = void (*)();
constexpr long kWaitSliceMs = 20;

// One task's requests together (a lookup: its query and its read) take at
// most budgetMs of waiting; each request gets what the earlier ones left and
// fails with ERROR_INTERNET_TIMEOUT when it is spent. The budget and the
// hook belong to this thread while the scope lives; the previous ones come
// back when it ends.
class RequestScope {
 public:
  RequestScope(long budgetMs, WaitHook hook);
  ~RequestScope();
  RequestScope(const RequestScope &) = delete;
  RequestScope &operator=(const RequestScope &) = delete;

 private:
  long savedBudgetMs_;
  WaitHook savedHook_;
};

// Root handle. agent becomes the User-Agent header (CR/LF refused).
HINTERNET InternetOpenA(const char *agent, std::uint32_t accessType, const char *proxyName,
                        const char *proxyBypass, std::uint32_t flags);
// GET of an http:// or https:// URL; spaces and bytes above 0x7F are
// percent-encoded, control characters refused. Extra headers as in
// HttpSendRequestA (length -1 = up to the terminating zero).
HINTERNET InternetOpenUrlA(HINTERNET internet, const char *url, const char *headers,
                           std::uint32_t headersLength, std::uint32_t flags,
                           std::uintptr_t context);
// Copies up to toRead body bytes; *read = 0 at the end. False when the body
// broke off (last error tells why).
bool InternetReadFile(HINTERNET file, void *buffer, std::uint32_t toRead, std::uint32_t *read);
// Connection handle to host (a host name or address, no other characters).
HINTERNET InternetConnectA(HINTERNET internet, const char *serverName, std::uint16_t serverPort,
                           const char *userName, const char *password, std::uint32_t service,
                           std::uint32_t flags, std::uintptr_t context);
// Request handle; object is the path and query, percent-encoded as in
// InternetOpenUrlA. version "HTTP/1.0" or "HTTP/1.1" (null = 1.1).
HINTERNET HttpOpenRequestA(HINTERNET connect, const char *verb, const char *objectName,
                           const char *version, const char *referrer, const char **acceptTypes,
                           std::uint32_t flags, std::uintptr_t context);
// Sends the request. headers: "Name: value" lines ended by CR LF; a line
// that is not of that form, or holds a control character, fails with
// ERROR_HTTP_INVALID_HEADER and nothing is sent.
bool HttpSendRequestA(HINTERNET request, const char *headers, std::uint32_t headersLength,
                      const void *optional, std::uint32_t optionalLength);
// Answer headers of a sent request: text with a terminating zero, or a
// 32-bit number with HTTP_QUERY_FLAG_NUMBER. *bufferLength is in bytes.
bool HttpQueryInfoA(HINTERNET request, std::uint32_t infoLevel, void *buffer,
                    std::uint32_t *bufferLength, std::uint32_t *index);
bool InternetSetOptionA(HINTERNET internet, std::uint32_t option, const void *buffer,
                        std::uint32_t bufferLength);
// Closes a handle and every handle opened under it.
bool InternetCloseHandle(HINTERNET internet);

// The failure number left by the last call of this thread.
std::uint32_t GetLastError();

// Short English text for a failure number of this layer; empty when the
// number is not one of ours.
std::string internetErrorText(std::uint32_t code);

}  // namespace varelune::inet
