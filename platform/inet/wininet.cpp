/*
 * Implements the handle-based HTTP calls over performTransfer. Root, connection and request
 * handles are heap objects kept in one global set under one mutex, and each call checks a handle's
 * membership and kind before touching it. A request is built either in one step by
 * InternetOpenUrlA, or by InternetConnectA, then HttpOpenRequestA, then HttpSendRequestA. The open
 * or send combines the request with its root's settings, runs the transfer and stores the whole
 * reply in the handle. InternetReadFile and HttpQueryInfoA then serve that stored reply, and
 * InternetCloseHandle frees a handle along with every handle below it.
 */
#include "platform/inet/wininet.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "platform/inet/checks.h"
#include "platform/inet/transfer.h"

namespace varelune::inet {

// Every entry point checks the kind, so a connection handle passed where a request is expected
// fails with ERROR_INTERNET_INCORRECT_HANDLE_TYPE.
enum class HandleKind { Root, Connection, Request };

// One struct serves all three kinds; only the fields in the section for its kind are read.
struct InternetHandle {
  HandleKind kind = HandleKind::Root;
  // Set before adopt registers the handle; adopt then appends the handle to this parent's
  // children.
  InternetHandle *parent = nullptr;
  // Owned: destroyTree frees these before the handle itself.
  std::vector<InternetHandle *> children;
  // Root
  std::string agent;
  std::uint32_t accessType = INTERNET_OPEN_TYPE_PRECONFIG;
  std::string proxyName;
  std::string proxyBypass;
  long connectTimeoutMs = 0;
  long totalTimeoutMs = 0;
  // Connection
  std::string host;
  std::uint16_t port = INTERNET_DEFAULT_HTTP_PORT;
  // Request
  std::string method;
  std::string url;
  bool http10 = false;
  // A request is performed at most once; false means HttpSendRequestA has not yet run.
  bool sent = false;
  TransferReply reply;
  // Offset into reply.body of the next byte InternetReadFile hands out.
  std::size_t readPosition = 0;
};

namespace {

// Per thread, so a call on one thread never overwrites the failure number another thread is about
// to read.
thread_local std::uint32_t lastError = 0;

// Also guards limitsStore, so the limits and the handle set share this one lock.
std::mutex &registryMutex() {
  static std::mutex mutex;
  return mutex;
}
std::set<InternetHandle *> &registry() {
  static std::set<InternetHandle *> handles;
  return handles;
}

TransferLimits &limitsStore() {
  static TransferLimits limits;
  return limits;
}

// A handle is used only while it is registered: a stale or foreign pointer
// is refused, never dereferenced.
bool isLive(InternetHandle *handle, HandleKind kind) {
  std::lock_guard<std::mutex> lock(registryMutex());
  // Membership is checked before kind, so an unknown pointer is never dereferenced.
  if (!registry().count(handle)) {
    lastError = ERROR_INVALID_HANDLE;
    return false;
  }
  if (handle->kind != kind) {
    lastError = ERROR_INTERNET_INCORRECT_HANDLE_TYPE;
    return false;
  }
  return true;
}

// Takes ownership: from here the handle lives until InternetCloseHandle reaches it or one of its
// ancestors.
HINTERNET adopt(InternetHandle *handle) {
  std::lock_guard<std::mutex> lock(registryMutex());
  registry().insert(handle);
  if (handle->parent) handle->parent->children.push_back(handle);
  lastError = 0;
  return handle;
}

// Children are freed before their parent. No lock is taken here, so it runs only under
// registryMutex, as InternetCloseHandle calls it.
void destroyTree(InternetHandle *handle) {
  for (InternetHandle *child : handle->children) destroyTree(child);
  registry().erase(handle);
  delete handle;
}

HINTERNET fail(std::uint32_t code) {
  lastError = code;
  return nullptr;
}

bool failed(std::uint32_t code) {
  lastError = code;
  return false;
}

InternetHandle *rootOf(InternetHandle *handle) {
  while (handle->parent) handle = handle->parent;
  return handle;
}

std::string text(const char *value) {
  return value ? std::string(value) : std::string();
}

// A length of (uint32_t)-1 means the text runs up to its terminating zero; any other length is
// taken exactly, even if the text holds zero bytes.
std::string headerBlock(const char *headers, std::uint32_t length) {
  if (!headers) return {};
  if (length == static_cast<std::uint32_t>(-1)) return std::string(headers);
  return std::string(headers, length);
}

TransferRequest requestFor(const InternetHandle *request, const InternetHandle *root) {
  TransferRequest transfer;
  transfer.url = request->url;
  transfer.method = request->method;
  transfer.http10 = request->http10;
  // Only GET and HEAD follow redirects, so a POST body is never re-sent to another location.
  transfer.followRedirects = request->method == "GET" || request->method == "HEAD";
  transfer.userAgent = root->agent;
  transfer.accessType = root->accessType;
  transfer.proxyName = root->proxyName;
  transfer.proxyBypass = root->proxyBypass;
  const TransferLimits limits = transferLimits();
  // A root timeout of 0, the default or set through InternetSetOptionA, falls back to the global
  // limit. Example: root 0 with a limit of 15000 gives 15000 ms.
  transfer.connectTimeoutMs =
      root->connectTimeoutMs > 0 ? root->connectTimeoutMs : limits.connectTimeoutMs;
  transfer.totalTimeoutMs = root->totalTimeoutMs > 0 ? root->totalTimeoutMs : limits.totalTimeoutMs;
  transfer.maxReplyBytes = limits.maxReplyBytes;
  return transfer;
}

// Runs the transfer; true when an answer's headers came back.
bool perform(InternetHandle *request, TransferRequest transfer) {
  // Runs without the registry lock, so other threads' calls are not blocked while this one waits
  // on the network.
  request->reply = performTransfer(transfer);
  request->sent = true;
  request->readPosition = 0;
  if (request->reply.openError != 0) return failed(request->reply.openError);
  lastError = 0;
  return true;
}

// Returns the value of the first line whose name matches case-insensitively and is followed
// directly by a colon, with leading blanks skipped. Example: "content-type:  text/html\r\n" gives
// "text/html". A missing header and an empty value both give "".
std::string headerValue(const std::string &raw, const std::string &name) {
  std::size_t start = 0;
  while (start < raw.size()) {
    auto end = raw.find('\n', start);
    if (end == std::string::npos) end = raw.size();
    std::string line = raw.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > name.size() && line[name.size()] == ':' &&
        strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
      const auto first = line.find_first_not_of(" \t", name.size() + 1);
      return first == std::string::npos ? std::string() : line.substr(first);
    }
  }
  return {};
}

bool copyInfoText(const std::string &value, void *buffer, std::uint32_t *bufferLength) {
  // The needed size counts the terminating zero. Example: "200" needs 4, so a 3-byte buffer fails
  // and sets *bufferLength to 4.
  const auto needed = static_cast<std::uint32_t>(value.size() + 1);
  if (!buffer || *bufferLength < needed) {
    *bufferLength = needed;
    return failed(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(buffer, value.c_str(), needed);
  *bufferLength = needed - 1;
  lastError = 0;
  return true;
}

}  // namespace

TransferLimits transferLimits() {
  std::lock_guard<std::mutex> lock(registryMutex());
  return limitsStore();
}

void setTransferLimits(const TransferLimits &limits) {
  std::lock_guard<std::mutex> lock(registryMutex());
  limitsStore() = limits;
}

HINTERNET InternetOpenA(const char *agent, std::uint32_t accessType, const char *proxyName,
                        const char *proxyBypass, std::uint32_t /*flags*/) {
  const std::string agentText = text(agent);
  if (!isHeaderValue(agentText)) return fail(ERROR_INVALID_PARAMETER);
  if (accessType != INTERNET_OPEN_TYPE_PRECONFIG && accessType != INTERNET_OPEN_TYPE_DIRECT &&
      accessType != INTERNET_OPEN_TYPE_PROXY) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  if (accessType == INTERNET_OPEN_TYPE_PROXY && (!proxyName || !*proxyName)) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  auto *handle = new InternetHandle;
  handle->kind = HandleKind::Root;
  handle->agent = agentText;
  handle->accessType = accessType;
  handle->proxyName = text(proxyName);
  handle->proxyBypass = text(proxyBypass);
  return adopt(handle);
}

HINTERNET InternetOpenUrlA(HINTERNET internet, const char *url, const char *headers,
                           std::uint32_t headersLength, std::uint32_t /*flags*/,
                           std::uintptr_t /*context*/) {
  if (!isLive(internet, HandleKind::Root)) return nullptr;
  if (!url) return fail(ERROR_INVALID_PARAMETER);
  const std::optional<std::string> encoded = encodeUrlText(url);
  if (!encoded) return fail(ERROR_INTERNET_INVALID_URL);
  std::string scheme = encoded->substr(0, encoded->find(':'));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), ::tolower);
  if (encoded->find("://") == std::string::npos) return fail(ERROR_INTERNET_INVALID_URL);
  if (scheme != "http" && scheme != "https") return fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
  const auto extra = splitHeaderLines(headerBlock(headers, headersLength));
  if (!extra) return fail(ERROR_HTTP_INVALID_HEADER);

  auto *request = new InternetHandle;
  request->kind = HandleKind::Request;
  request->method = "GET";
  request->url = *encoded;
  // The parent is not yet set, so the root is passed in directly.
  TransferRequest transfer = requestFor(request, internet);
  transfer.headers = *extra;
  // A failed open frees the request before it is ever registered or linked to the root, so no
  // handle is left behind.
  if (!perform(request, std::move(transfer))) {
    const std::uint32_t code = lastError;
    delete request;
    return fail(code);
  }
  request->parent = internet;
  return adopt(request);
}

bool InternetReadFile(HINTERNET file, void *buffer, std::uint32_t toRead, std::uint32_t *read) {
  if (read) *read = 0;
  if (!isLive(file, HandleKind::Request)) return false;
  if (!read || (!buffer && toRead > 0)) return failed(ERROR_INVALID_PARAMETER);
  if (!file->sent) return failed(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  const std::string &body = file->reply.body;
  const std::size_t left = body.size() - file->readPosition;
  // Bytes received before a break are served first; only a read at the end of them reports
  // bodyError. Example: with 10 bytes received and a reset, a 4-byte read, a 4-byte read and a
  // 2-byte read succeed, and the next read fails.
  if (left == 0 && file->reply.bodyError != 0) return failed(file->reply.bodyError);
  const std::size_t count = std::min<std::size_t>(left, toRead);
  if (count > 0) std::memcpy(buffer, body.data() + file->readPosition, count);
  file->readPosition += count;
  *read = static_cast<std::uint32_t>(count);
  lastError = 0;
  return true;
}

HINTERNET InternetConnectA(HINTERNET internet, const char *serverName, std::uint16_t serverPort,
                           const char * /*userName*/, const char * /*password*/,
                           std::uint32_t service, std::uint32_t /*flags*/,
                           std::uintptr_t /*context*/) {
  if (!isLive(internet, HandleKind::Root)) return nullptr;
  if (service != INTERNET_SERVICE_HTTP) return fail(ERROR_INVALID_PARAMETER);
  const std::string host = text(serverName);
  if (!isValidHostName(host)) return fail(ERROR_INTERNET_INVALID_URL);
  auto *connection = new InternetHandle;
  connection->kind = HandleKind::Connection;
  connection->parent = internet;
  connection->host = host;
  // Port 0 stands for the default HTTP port, 80.
  connection->port = serverPort == 0 ? INTERNET_DEFAULT_HTTP_PORT : serverPort;
  return adopt(connection);
}

HINTERNET HttpOpenRequestA(HINTERNET connect, const char *verb, const char *objectName,
                           const char *version, const char * /*referrer*/,
                           const char ** /*acceptTypes*/, std::uint32_t /*flags*/,
                           std::uintptr_t /*context*/) {
  if (!isLive(connect, HandleKind::Connection)) return nullptr;
  const std::string method = verb && *verb ? std::string(verb) : std::string("GET");
  if (!isToken(method)) return fail(ERROR_INVALID_PARAMETER);
  std::string object = objectName && *objectName ? std::string(objectName) : std::string("/");
  // A path without a leading slash gets one, so "q" becomes "/q".
  if (object.front() != '/') object.insert(object.begin(), '/');
  const std::optional<std::string> encoded = encodeUrlText(object);
  if (!encoded) return fail(ERROR_INTERNET_INVALID_URL);
  auto *request = new InternetHandle;
  request->kind = HandleKind::Request;
  request->parent = connect;
  request->method = method;
  request->http10 = text(version) == "HTTP/1.0";
  request->url =
      "http://" + connect->host +
      (connect->port == INTERNET_DEFAULT_HTTP_PORT ? std::string()
                                                   : ":" + std::to_string(connect->port)) +
      *encoded;
  return adopt(request);
}

bool HttpSendRequestA(HINTERNET request, const char *headers, std::uint32_t headersLength,
                      const void *optional, std::uint32_t optionalLength) {
  if (!isLive(request, HandleKind::Request)) return false;
  // A second send on the same handle is refused; the first reply stays readable.
  if (request->sent) return failed(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  const std::string block = headerBlock(headers, headersLength);
  const auto lines = splitHeaderLines(block);
  if (!lines) return failed(ERROR_HTTP_INVALID_HEADER);
  TransferRequest transfer = requestFor(request, rootOf(request));
  for (const std::string &line : *lines) {
    // libcurl writes the length of the body it sends; a second, possibly
    // different, length from the caller would break the framing.
    if (strncasecmp(line.c_str(), "Content-Length", 14) == 0 &&
        (line[14] == ':' || line[14] == ';')) {
      continue;
    }
    transfer.headers.push_back(line);
  }
  // A body is sent only when both a pointer and a nonzero length are given.
  if (optional && optionalLength > 0) {
    transfer.body.assign(static_cast<const char *>(optional), optionalLength);
  }
  return perform(request, std::move(transfer));
}

bool HttpQueryInfoA(HINTERNET request, std::uint32_t infoLevel, void *buffer,
                    std::uint32_t *bufferLength, std::uint32_t * /*index*/) {
  if (!isLive(request, HandleKind::Request)) return false;
  if (!bufferLength) return failed(ERROR_INVALID_PARAMETER);
  if (!request->sent) return failed(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  const bool asNumber = (infoLevel & HTTP_QUERY_FLAG_NUMBER) != 0;
  // The low 16 bits select the header, so the number flag and any other high bits do not matter.
  // Example: 0x20000013 is level 19, the status code, returned as a number.
  const std::uint32_t level = infoLevel & 0xFFFFu;
  std::string value;
  switch (level) {
    case HTTP_QUERY_STATUS_CODE:
      value = std::to_string(request->reply.status);
      break;
    case HTTP_QUERY_CONTENT_TYPE:
      value = headerValue(request->reply.rawHeaders, "Content-Type");
      // An empty Content-Type value is reported as not found as well.
      if (value.empty()) return failed(ERROR_HTTP_HEADER_NOT_FOUND);
      break;
    case HTTP_QUERY_RAW_HEADERS_CRLF:
      value = request->reply.rawHeaders;
      break;
    default:
      return failed(ERROR_HTTP_HEADER_NOT_FOUND);
  }
  if (asNumber) {
    if (!buffer || *bufferLength < sizeof(std::uint32_t)) {
      *bufferLength = sizeof(std::uint32_t);
      return failed(ERROR_INSUFFICIENT_BUFFER);
    }
    // Non-numeric text, such as a content type, gives 0.
    const auto number = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    std::memcpy(buffer, &number, sizeof number);
    *bufferLength = sizeof number;
    lastError = 0;
    return true;
  }
  return copyInfoText(value, buffer, bufferLength);
}

bool InternetSetOptionA(HINTERNET internet, std::uint32_t option, const void *buffer,
                        std::uint32_t bufferLength) {
  if (!isLive(internet, HandleKind::Root)) return false;
  // Only the first 4 bytes of the buffer are read, whatever bufferLength says.
  if (!buffer || bufferLength < sizeof(std::uint32_t)) return failed(ERROR_INVALID_PARAMETER);
  std::uint32_t value = 0;
  std::memcpy(&value, buffer, sizeof value);
  switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
      internet->connectTimeoutMs = static_cast<long>(value);
      break;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
      internet->totalTimeoutMs = static_cast<long>(value);
      break;
    default:
      return failed(ERROR_INVALID_PARAMETER);
  }
  lastError = 0;
  return true;
}

bool InternetCloseHandle(HINTERNET internet) {
  std::lock_guard<std::mutex> lock(registryMutex());
  if (!registry().count(internet)) return failed(ERROR_INVALID_HANDLE);
  // The handle is unlinked from its parent first, so closing the parent later does not reach this
  // freed pointer.
  if (internet->parent) {
    auto &siblings = internet->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), internet), siblings.end());
  }
  // The lock is held over the whole tree, so no other call sees a half-freed subtree.
  destroyTree(internet);
  lastError = 0;
  return true;
}

std::uint32_t GetLastError() {
  return lastError;
}

}  // namespace varelune::inet
