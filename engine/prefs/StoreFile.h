#pragma once
// File-level handling of the store's file: where a file that is not a valid store is kept aside.
#include <chrono>
#include <filesystem>
#include <string>

namespace wc::prefs {

// The files SQLite keeps next to a database; they belong to it and travel with it.
inline constexpr const char* kSiblingSuffixes[] = {"-wal", "-shm", "-journal"};

// "20261223T061700Z": the UTC time of `when`, to the second.
std::string UtcStamp(std::chrono::system_clock::time_point when);

// Renames `file` (a file or a directory) and its -wal/-shm/-journal siblings to
// "<file>.corrupt-<stamp>" (with "-2", "-3", ... when that name is taken) and returns the new path of `file`.
// Nothing is ever overwritten. Throws PrefsError when the file cannot be moved.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::chrono::system_clock::time_point when);

}  // namespace wc::prefs
