#pragma once
// One game per data folder: the running game holds an exclusive lock on <data folder>/wendlecove.lock for its
// whole run. The lock belongs to the open file, so the system drops it whenever the holder ends, killed or
// crashed: a stale lock file never blocks a later start. Commands that only read the folder take no lock.
#include <filesystem>
#include <string>

namespace wc::app {

class DataFolderLock {
 public:
  static constexpr const char* kFileName = "wendlecove.lock";

  // Takes the folder's lock without waiting. On failure `error()` says why in one line (another copy holds
  // it: with that copy's process id when it is known).
  explicit DataFolderLock(const std::filesystem::path& dataDir);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  bool held() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

}  // namespace wc::app
