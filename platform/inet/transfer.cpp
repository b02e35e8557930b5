#include "platform/inet/transfer.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "platform/inet/wininet.h"

namespace varelune::inet {
namespace {

struct CurlDeleter {
  void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
  void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
struct MultiDeleter {
  void operator()(CURLM *multi) const { curl_multi_cleanup(multi); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

// The running task's budget (-1: none) and wait hook, per thread.
thread_local long budgetLeftMs = -1;
thread_local WaitHook waitHook = nullptr;

// The request's whole time-out within what the budget left; 0 = none.
long boundedTimeout(long totalTimeoutMs) {
  if (budgetLeftMs < 0) return totalTimeoutMs;
  if (totalTimeoutMs <= 0) return budgetLeftMs;
  return std::min(totalTimeoutMs, budgetLeftMs);
}

// Runs the transfer while the hook keeps the thread's host alive; the
// result is libcurl's for the one easy handle.
CURLcode runTransfer(CURL *curl) {
  MultiHandle multi(curl_multi_init());
  if (!multi) return CURLE_OUT_OF_MEMORY;
  if (curl_multi_add_handle(multi.get(), curl) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
  CURLcode result = CURLE_OK;
  int running = 1;
  while (running > 0) {
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      result = CURLE_OUT_OF_MEMORY;
      break;
    }
    if (running == 0) break;
    // Read before the hook runs: what it does must not change this request.
    const WaitHook hook = waitHook;
    if (hook) hook();
    if (curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(hook ? kWaitSliceMs : 1000),
                        nullptr) != CURLM_OK) {
      result = CURLE_OUT_OF_MEMORY;
      break;
    }
  }
  int left = 0;
  while (CURLMsg *message = curl_multi_info_read(multi.get(), &left)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == curl) result = message->data.result;
  }
  curl_multi_remove_handle(multi.get(), curl);
  return result;
}

void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// An answer's header block beyond this is no answer of a CDDB server; it is
// below libcurl's own bound (300 KB), which would fail it as a broken
// connection.
constexpr size_t kMaxHeaderBytes = 128 * 1024;

struct Collector {
  TransferReply *reply;
  long maxBytes;
  bool headersDone = false;
  bool tooLarge = false;
};

size_t onBody(char *data, size_t size, size_t count, void *user) {
  auto *collector = static_cast<Collector *>(user);
  const size_t bytes = size * count;
  if (collector->maxBytes > 0 &&
      collector->reply->body.size() + bytes > static_cast<size_t>(collector->maxBytes)) {
    collector->tooLarge = true;
    return 0;  // aborts the transfer
  }
  collector->reply->body.append(data, bytes);
  return bytes;
}

size_t onHeader(char *data, size_t size, size_t count, void *user) {
  auto *collector = static_cast<Collector *>(user);
  const size_t bytes = size * count;
  const std::string line(data, bytes);
  if (line.rfind("HTTP/", 0) == 0) {
    // A new answer (after a redirect or a 100 Continue) replaces the last.
    collector->reply->rawHeaders.clear();
    collector->headersDone = false;
  }
  if (line == "\r\n" || line == "\n") {
    collector->headersDone = true;
  }
  if (collector->reply->rawHeaders.size() + bytes > kMaxHeaderBytes) {
    collector->tooLarge = true;
    return 0;  // aborts the transfer
  }
  collector->reply->rawHeaders += line;
  return bytes;
}

// Loopback never goes through a proxy: the environment's no_proxy is kept
// and the loopback names are added to it.
std::string noProxyList(const std::string &bypass) {
  std::string list = bypass;
  if (list.empty()) {
    const char *env = std::getenv("no_proxy");
    if (!env) env = std::getenv("NO_PROXY");
    if (env) list = env;
  }
  if (list == "*") return list;
  if (!list.empty()) list += ",";
  return list + "localhost,127.0.0.1,::1";
}

void setProxy(CURL *curl, const TransferRequest &request) {
  switch (request.accessType) {
    case INTERNET_OPEN_TYPE_DIRECT:
      curl_easy_setopt(curl, CURLOPT_PROXY, "");
      break;
    case INTERNET_OPEN_TYPE_PROXY:
      curl_easy_setopt(curl, CURLOPT_PROXY, request.proxyName.c_str());
      break;
    default:
      break;  // libcurl reads http_proxy, https_proxy and all_proxy itself
  }
  const std::string noProxy = noProxyList(request.proxyBypass);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, noProxy.c_str());
}

void setMethod(CURL *curl, const TransferRequest &request) {
  if (request.method == "GET") return;
  if (request.method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    return;
  }
  if (request.method == "POST") {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
  } else {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
}

HeaderList headerList(const TransferRequest &request) {
  curl_slist *list = nullptr;
  bool hasContentType = false;
  for (const std::string &header : request.headers) {
    if (header.size() >= 13 && strncasecmp(header.c_str(), "Content-Type", 12) == 0 &&
        (header[12] == ':' || header[12] == ';')) {
      hasContentType = true;
    }
    list = curl_slist_append(list, header.c_str());
  }
  // The body goes as it is: no form content type, no 100-continue round trip.
  if (!hasContentType && request.method != "GET") list = curl_slist_append(list, "Content-Type:");
  list = curl_slist_append(list, "Expect:");
  return HeaderList(list);
}

}  // namespace

RequestScope::RequestScope(long budgetMs, WaitHook hook)
    : savedBudgetMs_(budgetLeftMs), savedHook_(waitHook) {
  budgetLeftMs = std::max(0L, budgetMs);
  waitHook = hook;
}

RequestScope::~RequestScope() {
  budgetLeftMs = savedBudgetMs_;
  waitHook = savedHook_;
}

std::uint32_t errorForCurlCode(int curlCode) {
  switch (curlCode) {
    case CURLE_OK:
      return 0;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_URL_MALFORMAT:
      return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
      return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
      return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
      return ERROR_INTERNET_TIMEOUT;
    case CURLE_PARTIAL_FILE:
      return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_WRITE_ERROR:
    case CURLE_HTTP2:
      return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_TOO_MANY_REDIRECTS:
      return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_PEER_FAILED_VERIFICATION:
      return ERROR_INTERNET_SEC_CERT_ERRORS;
    case CURLE_SSL_CONNECT_ERROR:
      return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_ABORTED_BY_CALLBACK:
      return ERROR_INTERNET_OPERATION_CANCELLED;
    case CURLE_OUT_OF_MEMORY:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_INTERNET_INTERNAL_ERROR;
  }
}

TransferReply performTransfer(const TransferRequest &request) {
  initialiseCurlOnce();
  TransferReply reply;
  if (budgetLeftMs == 0) {
    reply.openError = ERROR_INTERNET_TIMEOUT;  // the task's time is spent
    return reply;
  }
  CurlHandle curl(curl_easy_init());
  if (!curl) {
    reply.openError = ERROR_NOT_ENOUGH_MEMORY;
    return reply;
  }
  CURL *c = curl.get();
  Collector collector{&reply, request.maxReplyBytes};
  char errorText[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  if (!request.userAgent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.c_str());
  if (request.http10) curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  const long totalTimeoutMs = boundedTimeout(request.totalTimeoutMs);
  const long connectTimeoutMs = totalTimeoutMs > 0 && request.connectTimeoutMs > 0
                                    ? std::min(request.connectTimeoutMs, totalTimeoutMs)
                                    : std::max(request.connectTimeoutMs, totalTimeoutMs);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, totalTimeoutMs);
  setProxy(c, request);
  setMethod(c, request);
  HeaderList headers = headerList(request);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &collector);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &collector);

  const auto started = std::chrono::steady_clock::now();
  const CURLcode code = runTransfer(c);
  if (budgetLeftMs > 0) {
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - started)
                           .count();
    // libcurl may time out a little before our clock says the budget is
    // gone; a time-out that the budget set spends all of it.
    const bool budgetRanOut = code == CURLE_OPERATION_TIMEDOUT && totalTimeoutMs == budgetLeftMs;
    budgetLeftMs = budgetRanOut ? 0 : std::max(0L, budgetLeftMs - static_cast<long>(spent));
  }
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
  long requestBytes = 0;
  curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &requestBytes);
  // libcurl gives up a status or header line longer than it holds (100 KB)
  // as out of memory: that is the answer's fault, not the machine's.
  const bool lineTooLong =
      code == CURLE_OUT_OF_MEMORY && requestBytes > 0 && !collector.headersDone;
  std::uint32_t error = collector.tooLarge || lineTooLong ? ERROR_HTTP_INVALID_SERVER_RESPONSE
                                                          : errorForCurlCode(code);
  if (code == CURLE_UNSUPPORTED_PROTOCOL) {
    // The URL's scheme was checked before: this is an answer that is no
    // HTTP at all, or a redirect to another scheme.
    error = reply.status == 0 ? ERROR_HTTP_INVALID_SERVER_RESPONSE : ERROR_HTTP_REDIRECT_FAILED;
  }
  if (error == 0 && reply.status == 0) {
    reply.openError = ERROR_HTTP_INVALID_SERVER_RESPONSE;
  } else if (error != 0 && collector.headersDone && reply.status != 0) {
    reply.bodyError = error;
  } else {
    reply.openError = error;
  }
  return reply;
}

}  // namespace varelune::inet
