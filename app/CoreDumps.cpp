#include "app/CoreDumps.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/prctl.h>
#endif

namespace wc::app {

bool KeepSecretsOutOfCoreDumps() {
#if defined(NDEBUG) && defined(__linux__) && !defined(__EMSCRIPTEN__)
  // Not dumpable: no core file, and /proc/<pid>/mem is closed to other users' processes too.
  return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
#else
  return false;
#endif
}

}  // namespace wc::app
