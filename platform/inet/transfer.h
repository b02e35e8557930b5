#pragma once

// One HTTP request over libcurl: the part of the layer that talks to the
// network. The handle code in wininet.cpp builds a TransferRequest from the
// calls and keeps the TransferReply for the reads.

#include <cstdint>
#include <string>
#include <vector>

namespace varelune::inet {

struct TransferRequest {
  std::string url;
  std::string method = "GET";  // GET, POST, HEAD or another token
  bool http10 = false;
  bool followRedirects = true;
  std::string userAgent;
  std::uint32_t accessType = 0;
  std::string proxyName;
  std::string proxyBypass;
  std::vector<std::string> headers;  // "Name: value", already checked
  std::string body;
  long connectTimeoutMs = 0;
  long totalTimeoutMs = 0;
  long maxReplyBytes = 0;
};

struct TransferReply {
  // 0 when the request failed before an answer's headers were complete.
  std::uint32_t openError = 0;
  // A failure after the headers: the body broke off or grew too large.
  std::uint32_t bodyError = 0;
  long status = 0;
  std::string rawHeaders;  // of the final answer, lines ended by CR LF
  std::string body;
};

TransferReply performTransfer(const TransferRequest &request);

// The layer's number for a libcurl result code.
std::uint32_t errorForCurlCode(int curlCode);

}  // namespace varelune::inet
