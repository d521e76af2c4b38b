#include "sdk/links/XdgLinkOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

extern char** environ;

namespace wc::links {

XdgLinkOpener::XdgLinkOpener(std::string handler) : handler_(std::move(handler)) {}

std::unique_ptr<XdgLinkOpener> XdgLinkOpener::FromSettings(const Settings& settings) {
  return std::make_unique<XdgLinkOpener>(settings.GetString("links.handler"));
}

namespace {

// A handler usually hands the address on and ends at once; one that stays (a browser started in its place) is
// looked at less often. A handler still running when the opener goes is the system's to collect.
constexpr auto kFirstLook = std::chrono::milliseconds(50);
constexpr auto kLongestBetweenLooks = std::chrono::seconds(2);

void CollectWhenEnded(WorkQueue::Poster poster, pid_t pid, std::chrono::milliseconds wait) {
  int status = 0;
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (done != 0) return;  // collected, or not ours any more
  auto next = std::min<std::chrono::milliseconds>(wait * 2, kLongestBetweenLooks);
  poster.PostAfter(wait, [poster, pid, next] { CollectWhenEnded(poster, pid, next); });
}

}  // namespace

bool XdgLinkOpener::OpenURL(const std::string& url) {
  if (!CheckOpenable(url)) return false;

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // The handler has no business reading the game's input.
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::string program = handler_;
  std::string address = url;
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  int error = program.find('/') == std::string::npos
                  ? posix_spawnp(&pid, program.c_str(), &files, nullptr, argv, environ)
                  : posix_spawn(&pid, program.c_str(), &files, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&files);
  if (error != 0) {
    Log::Warning("The link handler " + handler_ + " cannot be started: " + std::strerror(error) + ".");
    return false;
  }
  Log::Info("Opening " + url + " with " + handler_ + ".");
  // The game does not wait for the handler; it is collected once it has ended.
  reaper_.PostAfter(kFirstLook, [poster = reaper_.poster(), pid] {
    CollectWhenEnded(poster, pid, std::chrono::duration_cast<std::chrono::milliseconds>(kFirstLook));
  });
  return true;
}

}  // namespace wc::links
