#pragma once

// What the layer refuses or rewrites before anything goes on the wire.

#include <optional>
#include <string>
#include <vector>

namespace varelune::inet {

// Spaces and bytes above 0x7F percent-encoded; nothing when the text holds a
// control character.
std::optional<std::string> encodeUrlText(const std::string &text);
// A host name, IPv4 address or bracketed IPv6 address.
bool isValidHostName(const std::string &host);
// A method or header name: letters, digits and the token marks of HTTP.
bool isToken(const std::string &text);
// A header value without control characters other than TAB.
bool isHeaderValue(const std::string &text);
// "Name: value" lines separated by CR LF (the last one may lack it); nothing
// when a line is malformed or a value holds a control character.
std::optional<std::vector<std::string>> splitHeaderLines(const std::string &block);

}  // namespace varelune::inet
