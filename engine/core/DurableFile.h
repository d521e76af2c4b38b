#pragma once
// Replaces a small file whole, so that a reader (or a second copy of the game writing the same file) only
// ever sees the old bytes or the new ones: each write goes to a temporary file of its own beside the target,
// is flushed to the disk, renamed over the target, and the folder is flushed so the rename survives a crash.
#include <filesystem>
#include <string>
#include <string_view>

namespace wc {

// True once `bytes` are durable at `path`. On failure the target is untouched, no temporary file stays
// behind, and `error` says what went wrong (the system's own message).
bool WriteFileDurably(const std::filesystem::path& path, std::string_view bytes, std::string& error);

}  // namespace wc
