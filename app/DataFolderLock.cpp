#include "app/DataFolderLock.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace wc::app {

#ifdef __EMSCRIPTEN__
// A page has one game; its storage belongs to the page's origin, and browsers have no file locks.
DataFolderLock::DataFolderLock(const std::filesystem::path&) : fd_(0) {}
DataFolderLock::~DataFolderLock() = default;
#else
namespace {

std::string HolderPid(int fd) {
  char buffer[32] = {};
  ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
  std::string text(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text.find_first_not_of("0123456789") == std::string::npos ? text : std::string();
}

}  // namespace

DataFolderLock::DataFolderLock(const std::filesystem::path& dataDir) {
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  const std::filesystem::path file = dataDir / kFileName;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error_ = "cannot open " + file.string() + ": " + std::strerror(errno);
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int failure = errno;
    if (failure == EWOULDBLOCK) {
      const std::string pid = HolderPid(fd);
      error_ = "another copy of the game is already running on the data folder " + dataDir.string() +
               (pid.empty() ? std::string() : " (process " + pid + ")");
    } else {
      error_ = "cannot lock " + file.string() + ": " + std::strerror(failure);
    }
    ::close(fd);
    return;
  }
  // For the message a second copy prints; the lock itself, not this text, is what keeps it out.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
  }
  fd_ = fd;
}

DataFolderLock::~DataFolderLock() {
  if (fd_ < 0) return;
  // No process id of a game that has ended is left for the next refused start to name.
  [[maybe_unused]] int cleared = ::ftruncate(fd_, 0);
  ::close(fd_);
}
#endif

}  // namespace wc::app
