// Feeds arbitrary bytes to the remote configuration document parser and to the Retry-After parser.
// Besides "no crash, no sanitizer report", it checks two promises: a parsed document written back parses to
// the same entries, and a throttle end is never more than a day away.
// Run through tools/run-fuzzers, or:
//   <build>/sdk/remote_config/fuzz/wc_remote_config_fuzz -max_total_time=300 <corpus dir> <build>/fuzz-seeds/remote_config
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sdk/remote_config/RemoteConfigDocument.h"

namespace {

[[noreturn]] void Broken(const char* promise) {
  std::fprintf(stderr, "remote configuration parser broke a promise: %s\n", promise);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wc::sdk;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::string error, skipped;
  if (auto entries = ParseRemoteConfigDocument(text, error, &skipped)) {
    std::string again;
    auto reread = ParseRemoteConfigDocument(WriteRemoteConfigDocument(*entries), again);
    if (!reread) Broken("a written document parses");
    if (*reread != *entries) Broken("a written document keeps its entries");
  } else if (error.empty()) {
    Broken("a rejected document says why");
  }

  // A fixed "now" keeps runs reproducible.
  const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
  if (auto end = ParseRetryAfter(text, now)) {
    if (*end > now + std::chrono::hours(24)) Broken("a throttle ends within a day");
    (void)FormatLocalDateTime(*end);
  }
  return 0;
}
