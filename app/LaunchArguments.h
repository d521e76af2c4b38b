#pragma once
// What the game was started with: a desktop's command line, or a page's address and config.json.
#include <optional>
#include <string>
#include <vector>

#include "app/RunOptions.h"

namespace wc::app {

struct LaunchArguments {
  RunOptions options;
  std::vector<std::string> sets;    // KEY=VALUE settings, in the order given
  std::optional<std::string> seed;  // the random seed as given: the setting checks it
  bool listSettings = false;
};

// Fills `arguments` from argv. Returns the process's exit code when it must end without a run: a wrong
// argument (said on standard error), --help or --version, or a save-data command, which it runs.
std::optional<int> ReadLaunchArguments(int argc, char** argv, LaunchArguments& arguments);

}  // namespace wc::app
