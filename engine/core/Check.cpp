/*
 * Logs the broken rule before throwing or aborting, so the place, condition and message are on
 * record however the failure ends.
 */
#include "engine/core/Check.h"

#include <cstdlib>
#include <string>

#include "engine/core/Log.h"

namespace wc {

void FailCheck(const char* file, int line, const char* condition, std::string_view message) {
  std::string text = std::string(file) + ":" + std::to_string(line) + ": check failed (" + condition + "): ";
  text += message;
  Log::Error(text);
#ifdef NDEBUG
  throw CheckFailure(text);
#else
  std::abort();
#endif
}

}  // namespace wc
