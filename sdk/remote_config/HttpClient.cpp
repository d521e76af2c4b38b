#include "sdk/remote_config/HttpClient.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace wc::sdk {
namespace {

// The address check follows what libcurl's own parser accepts (scheme, slashes, user part, host, port), so an
// address passing here is one a transfer takes and one failing here is one it would refuse too. It is done
// without curl so that checking an address never waits for the HTTP module to load.

// libcurl refuses longer addresses.
constexpr std::size_t kLongestUrl = 8'000'000;

bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
  return std::equal(text.begin(), text.end(), lower.begin(), lower.end(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

bool IsValidPort(std::string_view port) {
  unsigned long value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = std::min(value * 10 + static_cast<unsigned long>(c - '0'), 65536ul);
  }
  return value <= 65535;  // empty means the scheme's default
}

// What is inside [...]: an IPv6 address, then perhaps "%zone" (the "%" itself may be written "%25").
bool IsValidBracketedHost(std::string_view inside) {
  std::size_t addressLength = std::min(inside.find_first_not_of("0123456789abcdefABCDEF:."), inside.size());
  std::string_view zone = inside.substr(addressLength);
  if (!zone.empty()) {
    if (zone.front() != '%') return false;
    zone.remove_prefix(1);
    if (zone.size() > 2 && zone.starts_with("25")) zone.remove_prefix(2);
    if (zone.empty() || zone.size() > 15) return false;
  }
  std::string address(inside.substr(0, addressLength));
  in6_addr parsed;
  return inet_pton(AF_INET6, address.c_str(), &parsed) == 1;
}

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// A name or IPv4 address; %XX escapes count as the byte they stand for.
bool IsValidHostName(std::string_view host) {
  if (host.empty()) return false;
  constexpr std::string_view kRefused = "/:#?!@{}[]\\$'\"^`*<>=;,+&()";
  for (std::size_t i = 0; i < host.size(); ++i) {
    char c = host[i];
    if (c == '%' && i + 2 < host.size() && IsHexDigit(host[i + 1]) && IsHexDigit(host[i + 2])) {
      int decoded = HexValue(host[i + 1]) * 16 + HexValue(host[i + 2]);
      if (decoded <= 0x20) return false;
      c = static_cast<char>(decoded);
      i += 2;
    }
    if (kRefused.find(c) != std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

bool IsValidHttpUrl(const std::string& url) {
  if (url.size() > kLongestUrl) return false;
  // Also refuses a NUL, which would cut the address short on its way to curl.
  if (std::any_of(url.begin(), url.end(),
                  [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }))
    return false;
  std::string_view rest(url);
  std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return false;
  std::string_view scheme = rest.substr(0, colon);
  if (!EqualsIgnoringCase(scheme, "http") && !EqualsIgnoringCase(scheme, "https")) return false;
  rest.remove_prefix(colon + 1);
  // curl takes "http:/host" and "http:///host" for "http://host".
  std::size_t slashes = std::min(rest.find_first_not_of('/'), rest.size());
  if (slashes < 1 || slashes > 3) return false;
  rest.remove_prefix(slashes);

  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  std::string_view hostAndPort = authority;
  if (std::size_t at = authority.find('@'); at != std::string_view::npos) hostAndPort.remove_prefix(at + 1);
  if (hostAndPort.starts_with('[')) {
    std::size_t close = hostAndPort.find(']');
    if (close == std::string_view::npos) return false;
    std::string_view after = hostAndPort.substr(close + 1);
    if (!after.empty() && (after.front() != ':' || !IsValidPort(after.substr(1)))) return false;
    return IsValidBracketedHost(hostAndPort.substr(1, close - 1));
  }
  std::size_t portColon = hostAndPort.find(':');
  if (portColon != std::string_view::npos && !IsValidPort(hostAndPort.substr(portColon + 1))) return false;
  return IsValidHostName(hostAndPort.substr(0, portColon));
}

}  // namespace wc::sdk
