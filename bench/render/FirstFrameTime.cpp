// Start-up to the first rendered frame, measured from outside: each command is started, its output is read
// until it prints its first-frame line, and the time from the start to that line (and to the command's exit)
// is taken. The two commands run in turn, so a drifting machine moves both alike; the ratio is taken pair by pair.
//
//   first_frame_time RUNS "MARKER_A" COMMAND_A... -- "MARKER_B" COMMAND_B...
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Command {
  std::string marker;
  std::vector<std::string> argv;
};

struct Timing {
  double firstFrameMs = -1;  // -1: the line never came
  double exitMs = 0;
  int status = 0;
};

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

Timing RunOnce(const Command& command) {
  Timing timing;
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
  std::vector<char*> argv;
  for (const auto& a : command.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(2);
  }
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string seen;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    if (timing.firstFrameMs < 0) {
      seen.append(buffer, static_cast<std::size_t>(n));
      if (seen.find(command.marker) != std::string::npos) timing.firstFrameMs = MsSince(start);
      if (seen.size() > (1u << 20)) seen.erase(0, seen.size() - command.marker.size());
    }
  }
  close(fds[0]);
  waitpid(pid, &timing.status, 0);
  timing.exitMs = MsSince(start);
  return timing;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

Command Parse(char** begin, char** end) {
  Command c;
  if (begin == end) return c;
  c.marker = *begin++;
  for (; begin != end; ++begin) c.argv.emplace_back(*begin);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s RUNS MARKER_A COMMAND_A... -- MARKER_B COMMAND_B...\n", argv[0]);
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  char** split = std::find_if(argv + 2, argv + argc, [](const char* a) { return std::strcmp(a, "--") == 0; });
  Command a = Parse(argv + 2, split);
  Command b = Parse(split == argv + argc ? split : split + 1, argv + argc);
  if (a.argv.empty() || b.argv.empty()) {
    std::fprintf(stderr, "both commands are needed\n");
    return 2;
  }
  RunOnce(a);  // warm the page cache and the shader cache
  RunOnce(b);
  std::vector<double> aFirst, bFirst, aExit, bExit, ratio;
  for (int i = 0; i < runs; ++i) {
    Timing ta = RunOnce(a), tb = RunOnce(b);
    if (ta.firstFrameMs < 0 || tb.firstFrameMs < 0) {
      std::fprintf(stderr, "run %d: no first-frame line from %s\n", i, ta.firstFrameMs < 0 ? "A" : "B");
      return 1;
    }
    aFirst.push_back(ta.firstFrameMs);
    bFirst.push_back(tb.firstFrameMs);
    aExit.push_back(ta.exitMs);
    bExit.push_back(tb.exitMs);
    ratio.push_back(ta.firstFrameMs / tb.firstFrameMs);
  }
  std::printf("first frame (median of %d pairs): A %.1f ms, B %.1f ms, A/B %.2fx\n", runs, Median(aFirst),
              Median(bFirst), Median(ratio));
  std::printf("whole process (median):          A %.1f ms, B %.1f ms\n", Median(aExit), Median(bExit));
  return 0;
}
