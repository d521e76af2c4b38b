/*
 * Copies a data folder's save store into a plain SaveState and judges it. ReadSaveState comes
 * first, since CoinProblem and LostWrites work on its copy and never touch the store. CoinProblem
 * compares the state's numbers with each other, while LostWrites compares them with the last
 * writes in a run's trace. FilesMovedAside looks at file names alone.
 */
#include "tests/reliability/SaveChecks.h"

#include <variant>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "game/foundation/PersistedValues.h"

namespace wc::reliability {
namespace fs = std::filesystem;

// Lines are added to problems without clearing it. A state can come back together with problems;
// nothing comes back only when opening throws.
std::optional<SaveState> ReadSaveState(const fs::path& dataDir, std::vector<std::string>& problems) {
  LogCapture log;
  std::unique_ptr<prefs::PrefsStore> store;
  try {
    store = prefs::PrefsStore::Open(dataDir);
  } catch (const std::exception& e) {
    problems.push_back(std::string("the save store does not open: ") + e.what());
    return std::nullopt;
  }
  for (const auto& line : log.Lines()) {
    if (line.level >= LogLevel::Error) problems.push_back("opening the save store: " + line.text);
  }
  SaveState state;
  for (const prefs::Entry& entry : store->All()) {
    if (auto* i = std::get_if<std::int32_t>(&entry.value)) {
      state.values[entry.key] = *i;
    } else {
      state.values[entry.key] = std::get<std::string>(entry.value);
    }
  }
  // A key that was never written counts as its default, so a store from a run killed very early
  // can still be checked.
  state.clearedLevel = store->GetInt(ClearedLevel::key).value_or(ClearedLevel::defaultValue);
  state.totalCoin = store->GetInt(TotalCoin::KEY).value_or(TotalCoin::defaultValue);
  state.followRewardPaid = store->GetInt(InstagramFollowButtonTapped::KEY).value_or(0) ==
                           InstagramFollowButtonTapped::TRUE_NUM;
  state.presentCoins = store->GetInt(PresentCoinTotal::KEY).value_or(PresentCoinTotal::defaultValue);
  return state;
}

std::optional<std::string> CoinProblem(const SaveState& state) {
  // For example, 7 cleared levels, a paid follow reward and 200 coins from presents must give 700
  // + 100 + 200 = 1000.
  const long expected = 100L * state.clearedLevel + (state.followRewardPaid ? 100 : 0) + state.presentCoins;
  if (state.totalCoin == expected) return std::nullopt;
  return "TotalCoin is " + std::to_string(state.totalCoin) + " but ClearedLevel " + std::to_string(state.clearedLevel) +
         (state.followRewardPaid ? " with the follow reward" : "") + " and " + std::to_string(state.presentCoins) +
         " from presents is worth " + std::to_string(expected);
}

std::vector<std::string> LostWrites(const SaveState& state, const TraceFile& killedRun) {
  // The one step a counter takes with its next write.
  const std::map<std::string, int> steps = {{ClearedLevel::key, 1},
                                            {TotalCoin::KEY, 100},
                                            {PresentCoinTotal::KEY, 100},
                                            {InterstitialShowTimes::KEY, 1},
                                            {CountFromNotification::KEY, 1}};
  std::vector<std::string> lost;
  for (const auto& [key, acknowledged] : killedRun.LastPrefsWrites()) {
    auto it = state.values.find(key);
    // A missing key becomes a JSON null, which the report then shows as the stored value.
    const nlohmann::json stored = it == state.values.end() ? nlohmann::json() : it->second;
    if (stored == acknowledged) continue;
    // The store may be one step ahead of the trace: with TotalCoin acknowledged at 300, a stored
    // 400 passes, but 200 or 500 is reported as lost.
    if (auto step = steps.find(key); step != steps.end() && acknowledged.is_number_integer() &&
                                     stored.is_number_integer() &&
                                     stored.get<long>() == acknowledged.get<long>() + step->second) {
      continue;
    }
    if (key == ResultState::key && stored.is_number_integer()) continue;  // 0 and 1 both follow any write
    // The next present's level is a later one.
    if (key == PresentPaidLevel::KEY && stored.is_number_integer() && acknowledged.is_number_integer() &&
        stored.get<long>() > acknowledged.get<long>()) {
      continue;
    }
    lost.push_back(key + ": acknowledged " + acknowledged.dump() + ", stored " + stored.dump());
  }
  return lost;
}

std::vector<std::string> FilesMovedAside(const fs::path& dataDir) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code given, a folder that cannot be opened yields an empty list instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(dataDir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".corrupt-") != std::string::npos || name.find(".unreadable") != std::string::npos) {
      names.push_back(name);
    }
  }
  return names;
}

}  // namespace wc::reliability
