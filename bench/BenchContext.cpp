// Every benchmark program runs in one context, bound before main and kept until the program ends, so code that
// finds its subsystems through Context::Current() works in a benchmark as it does in the game.
#include "engine/core/Context.h"

namespace {
wc::Context benchContext;
wc::Context::Scope benchScope(benchContext);
}  // namespace
