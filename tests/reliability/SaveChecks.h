#pragma once
// What must hold of a data folder after the game was killed at any moment: the save store opens as it is,
// every write the killed run acknowledged (its trace records a write only once committed) is still there,
// and the coin balance agrees with the cleared levels.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/reliability/TraceFile.h"

namespace wc::reliability {

struct SaveState {
  int clearedLevel = 0;
  int totalCoin = 0;
  bool followRewardPaid = false;
  int presentCoins = 0;  // PresentCoinTotal
  std::map<std::string, nlohmann::json> values;  // every key, as an int or a text
};

// Opens the store of `dataDir` the way the game does; `problems` gets a line for every error it logged.
std::optional<SaveState> ReadSaveState(const std::filesystem::path& dataDir, std::vector<std::string>& problems);

// TotalCoin = 100 x ClearedLevel, plus 100 once the follow reward was paid, plus PresentCoinTotal.
std::optional<std::string> CoinProblem(const SaveState& state);

// The writes `killedRun` acknowledged that `state` does not hold. A key may also hold the one write the run
// committed but was killed before it could record.
std::vector<std::string> LostWrites(const SaveState& state, const TraceFile& killedRun);

// Files that a start-up moved aside as damaged (".corrupt-", ".unreadable").
std::vector<std::string> FilesMovedAside(const std::filesystem::path& dataDir);

}  // namespace wc::reliability
