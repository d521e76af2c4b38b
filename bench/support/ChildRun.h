#pragma once
// One run of a program the benchmarks measure from outside: started with its output on a pipe, timed to the
// first line that holds a marker and to its exit, its resident set read at marked lines and its peak taken from
// wait4. Used by the start-up and floor benchmarks.
#include <map>
#include <string>
#include <vector>

namespace wc::bench {

struct ChildCommand {
  std::vector<std::string> argv;           // argv[0] is looked up on PATH when it has no slash
  std::map<std::string, std::string> env;  // added to or replacing the bench's own
  std::string marker;                      // the line whose time is taken (empty: none)
  std::string sampleMarker;                // lines at which the resident set is read (empty: none)
};

struct ChildRun {
  double firstLineMs = -1;  // time to the first line holding the marker; -1 when it never came
  double wallMs = 0;        // time to the exit
  double peakMiB = 0;       // the child's peak resident set (wait4's ru_maxrss)
  int status = 0;           // as waitpid gives it
  std::string output;       // its first MiB of output, stdout and stderr together
  std::vector<double> rssAtMarks;  // resident MiB each time a line holds `sampleMarker`
};

// Runs the command to its end; a command that cannot be started ends the bench (exit 2). A run that exits
// other than with 0 prints its last output to stderr.
ChildRun RunChild(const ChildCommand& command);

}  // namespace wc::bench
