#include "sdk/links/XdgLinkOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

extern char** environ;

namespace wc::links {

XdgLinkOpener::XdgLinkOpener(std::string handler) : handler_(std::move(handler)) {}

XdgLinkOpener XdgLinkOpener::FromSettings(const Settings& settings) {
  return XdgLinkOpener(settings.GetString("links.handler"));
}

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
  // Collects the handler when it ends so no zombie is left; the game does not wait for it.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace wc::links
