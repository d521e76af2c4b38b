/*
 * Starts a child with stdout and stderr on one pipe, splits what arrives into lines, and stamps or
 * samples at the marked ones. The pipe is read to its end before the child is reaped: a child
 * blocked on a full pipe would never exit. Times count from just before the spawn.
 */
#include "bench/support/ChildRun.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

extern char** environ;

namespace wc::bench {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes VmRSS, given in kB, from /proc, so 204800 reads as 200 MiB. The result is 0 when the file
// or the line is absent, as for a child that has already exited.
double ResidentMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

}  // namespace

ChildRun RunChild(const ChildCommand& command) {
  ChildRun run;
  int fds[2];
  if (pipe(fds) != 0) {
    std::perror("pipe");
    std::exit(2);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    // Overridden names are left out here and added below, so each appears once in the child's
    // environment.
    if (!command.env.count(entry.substr(0, entry.find('=')))) envText.push_back(entry);
  }
  for (const auto& [k, v] : command.env) envText.push_back(k + "=" + v);
  std::vector<char*> envp, argv;
  // Pointers are taken only once envText is complete, since growth would move its strings.
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (const auto& a : command.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = 0;
  if (argv[0] == nullptr || posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
    std::fprintf(stderr, "bench: cannot start %s\n", argv[0] ? argv[0] : "(nothing)");
    std::exit(2);
  }
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must go, or read would never report end of file.
  close(fds[1]);
  std::string pending;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fds[0], buffer, sizeof(buffer));
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t nl;
    // A read can stop mid-line; the tail stays in pending until its newline arrives, so a marker
    // split between reads is still found.
    while ((nl = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      if (run.firstLineMs < 0 && !command.marker.empty() && line.find(command.marker) != std::string::npos) {
        run.firstLineMs = MsSince(start);
      }
      if (!command.sampleMarker.empty() && line.find(command.sampleMarker) != std::string::npos) {
        run.rssAtMarks.push_back(ResidentMiB(pid));
      }
      // Past the cap lines are dropped from the output but still drained and searched for markers.
      if (run.output.size() < (1u << 20)) run.output += line + "\n";
    }
  }
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.wallMs = MsSince(start);
  run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.status = status;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // This is the raw wait status, so an exit code of 1 prints as 256.
    std::fprintf(stderr, "bench: %s exited with status %d; its last output:\n%s\n", argv[0], status,
                 run.output.substr(run.output.size() > 2000 ? run.output.size() - 2000 : 0).c_str());
  }
  return run;
}

}  // namespace wc::bench
