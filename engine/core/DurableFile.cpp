#include "engine/core/DurableFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace wc {
namespace {

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A rename is only durable once the folder that holds the name is flushed too.
void SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool WriteFileDurably(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
  // "<name>.tmp-XXXXXX": unique per write, so two writers never share (and tear) one temporary file.
  std::string pattern = path.string() + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) {
    error = SystemError("cannot create a temporary file beside " + path.string());
    return false;
  }
  const std::string temporary(name.data());
  auto fail = [&](const std::string& what) {
    error = SystemError(what);
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  };
  // mkstemp makes the file 0600; the file it replaces was made with the usual permissions.
  ::fchmod(fd, 0644);
  if (!WriteAll(fd, bytes)) return fail("cannot write " + temporary);
  if (::fsync(fd) != 0) return fail("cannot flush " + temporary + " to the disk");
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail("cannot write " + temporary);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("cannot replace " + path.string());
  SyncFolder(path.parent_path());
  return true;
}

}  // namespace wc
