#pragma once
// Core dumps of a release build would carry the services' keys (the attribution key travels in its
// "Authorization" header through several buffers), so release builds write none. Debug builds keep them.
namespace wc::app {

// Marks the process as not to be dumped in builds with NDEBUG on Linux; true when it was marked.
bool KeepSecretsOutOfCoreDumps();

}  // namespace wc::app
