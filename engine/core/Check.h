#pragma once
// WC_CHECK(cond, message): a rule the code around it relies on and cannot repair when it is broken (an engine
// call from a worker thread, a registration kept past its owner). A broken rule logs an error naming the file,
// the line, the condition and the message, then
//   - in builds without NDEBUG (debug and sanitizer presets) aborts: the fault stops where it happened, with the
//     stack a debugger or sanitizer prints, before it turns into a data race or a use-after-free elsewhere;
//   - in release builds throws CheckFailure: every hook runs guarded, so the hook that broke the rule fails
//     with that log line and the game goes on, as it does after any failing hook.
// Bad input is never a broken rule: it gets its own message and a default (see Log). Conditions are cheap and
// free of side effects; `message` is evaluated only when the check fails.
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/MainThread.h"

namespace wc {

struct CheckFailure : std::logic_error {
  using std::logic_error::logic_error;
};

// Logs the broken rule, then aborts or throws as described above.
[[noreturn]] void FailCheck(const char* file, int line, const char* condition, std::string_view message);

}  // namespace wc

#define WC_CHECK(cond, message) \
  ((cond) ? static_cast<void>(0) : ::wc::FailCheck(__FILE__, __LINE__, #cond, (message)))

// Engine entry points that touch scenes, objects or the frame belong to the main thread.
#define WC_CHECK_MAIN_THREAD(entry) \
  WC_CHECK(::wc::MainThread::IsMainThread(), std::string(entry) + " is for the main thread only")
