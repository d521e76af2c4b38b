#include "sdk/links/LinkOpener.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace wc::links {
namespace {

constexpr std::size_t kMaxUrlBytes = 8192;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// prefix must already be lower case, since only text is folded.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[i]) != prefix[i]) return false;
  return true;
}

// Quoted for a log line: control characters and bytes past ASCII as \xNN, cut short when long.
std::string Printable(std::string_view url) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "\"";
  for (std::size_t i = 0; i < url.size() && i < 200; ++i) {
    auto c = static_cast<unsigned char>(url[i]);
    // Quotes and backslashes are escaped too, so the closing quote is unambiguous; a line feed
    // becomes \x0A.
    if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (url.size() > 200) out += "...";
  return out + "\"";
}

}  // namespace

bool AbsentLinkOpener::OpenURL(const std::string& url) {
  if (!CheckOpenable(url)) return false;
  Log::Warning("No link handler is set up; " + Printable(url) + " is not opened.");
  return false;
}

std::string RefusalReason(std::string_view url) {
  if (url.size() > kMaxUrlBytes) return "the address is too long";
  for (char ch : url) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) return "the address holds control characters";
  }
  std::string_view rest;
  if (StartsWithNoCase(url, "https://")) {
    rest = url.substr(8);
  } else if (StartsWithNoCase(url, "http://")) {
    rest = url.substr(7);
  } else {
    return "only http and https addresses are opened";
  }
  // Without a slash, question mark or hash, find_first_of gives npos and substr takes the whole
  // rest.
  std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  // Text up to the last @ is user information, not the host: "user@:80" leaves ":80", which the
  // next check refuses as a port without a host.
  if (auto at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
  if (host.empty() || host.front() == ':') return "the address names no host";
  return {};
}

bool CheckOpenable(std::string_view url) {
  std::string reason = RefusalReason(url);
  if (reason.empty()) return true;
  Log::Warning("Refused to open " + Printable(url) + ": " + reason + ".");
  return false;
}

}  // namespace wc::links

namespace wc {
void DefineLinkSettings(Settings& settings) {
  settings.Define("links.handler", std::string("xdg-open"),
                  "Program that opens web addresses; it gets the address as its only argument");
}
}  // namespace wc
