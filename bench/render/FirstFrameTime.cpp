// Start-up to the first rendered frame, measured from outside: each command is started, its output is read
// until it prints its first-frame line, and the time from the start to that line (and to the command's exit)
// is taken. The two commands run in turn, so a drifting machine moves both alike; the ratio is taken pair by pair.
//
//   first_frame_time RUNS "MARKER_A" COMMAND_A... -- "MARKER_B" COMMAND_B...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/ChildRun.h"

namespace {

struct Command {
  std::string marker;
  std::vector<std::string> argv;
};

// Runs the command to its end; its first-frame time is the time to the marker's line.
wc::bench::ChildRun RunOnce(const Command& command) {
  return wc::bench::RunChild({command.argv, {}, command.marker, ""});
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
    wc::bench::ChildRun ta = RunOnce(a), tb = RunOnce(b);
    if (ta.firstLineMs < 0 || tb.firstLineMs < 0) {
      std::fprintf(stderr, "run %d: no first-frame line from %s\n", i, ta.firstLineMs < 0 ? "A" : "B");
      return 1;
    }
    aFirst.push_back(ta.firstLineMs);
    bFirst.push_back(tb.firstLineMs);
    aExit.push_back(ta.wallMs);
    bExit.push_back(tb.wallMs);
    ratio.push_back(ta.firstLineMs / tb.firstLineMs);
  }
  std::printf("first frame (median of %d pairs): A %.1f ms, B %.1f ms, A/B %.2fx\n", runs, Median(aFirst),
              Median(bFirst), Median(ratio));
  std::printf("whole process (median):          A %.1f ms, B %.1f ms\n", Median(aExit), Median(bExit));
  return 0;
}
