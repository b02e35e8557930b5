/*
 * Maps the layer's error numbers to fixed English messages by a linear search of a constant table.
 * A number without a row gets an empty string, so callers can tell an unknown code from a known
 * one.
 */
#include "platform/inet/wininet.h"

namespace varelune::inet {
namespace {

// One table row: an error number and its message, a string literal with static lifetime.
struct ErrorText {
  std::uint32_t code;
  const char *text;
};

// Our own short texts, one row per number the layer leaves.
constexpr ErrorText kErrorTexts[] = {
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory to complete the request."},
    {ERROR_INVALID_PARAMETER, "A parameter of the request is invalid."},
    {ERROR_INSUFFICIENT_BUFFER, "The buffer is too small for the data."},
    {ERROR_INTERNET_TIMEOUT, "The request timed out."},
    {ERROR_INTERNET_INTERNAL_ERROR, "An internal error occurred in the HTTP client."},
    {ERROR_INTERNET_INVALID_URL, "The URL or host name is invalid."},
    {ERROR_INTERNET_UNRECOGNIZED_SCHEME, "The URL does not use HTTP or HTTPS."},
    {ERROR_INTERNET_NAME_NOT_RESOLVED, "The server name could not be resolved."},
    {ERROR_INTERNET_OPERATION_CANCELLED, "The request was cancelled."},
    {ERROR_INTERNET_INCORRECT_HANDLE_TYPE, "The handle is of the wrong kind for this call."},
    {ERROR_INTERNET_CANNOT_CONNECT, "A connection to the server could not be made."},
    {ERROR_INTERNET_CONNECTION_ABORTED, "The connection to the server was broken off."},
    {ERROR_INTERNET_CONNECTION_RESET, "The connection to the server was reset."},
    {ERROR_INTERNET_SEC_CERT_ERRORS, "The server's certificate is not valid."},
    {ERROR_HTTP_HEADER_NOT_FOUND, "The answer has no such header."},
    {ERROR_HTTP_INVALID_SERVER_RESPONSE, "The server's answer is invalid or too large."},
    {ERROR_HTTP_INVALID_HEADER, "A request header is invalid."},
    {ERROR_HTTP_REDIRECT_FAILED, "The server redirected the request too often or elsewhere."},
    {ERROR_INTERNET_SECURITY_CHANNEL_ERROR, "A secure connection could not be made."},
};

}  // namespace

std::string internetErrorText(std::uint32_t code) {
  // Rows are scanned in order and the first match is returned, so row order matters only if a code
  // appears twice.
  for (const ErrorText &row : kErrorTexts) {
    // The literal is copied into the returned std::string.
    if (row.code == code) return row.text;
  }
  return {};
}

}  // namespace varelune::inet
