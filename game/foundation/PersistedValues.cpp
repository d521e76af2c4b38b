#include "game/foundation/PersistedValues.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"

namespace wc {

using prefs::PlayerPrefs;

namespace {

// A count out of [0, max] is taken as the nearest end, and the log says so.
int CountInRange(const char* key, int value, int max, const char* what) {
  const int clamped = std::clamp(value, 0, max);
  if (clamped != value) {
    Log::Warning(std::string(key) + ": " + what + " " + std::to_string(value) + " is out of range; using " +
                 std::to_string(clamped));
  }
  return clamped;
}

}  // namespace

int ClearedLevel::Clamp(std::int64_t count) {
  return static_cast<int>(std::clamp<std::int64_t>(count, 0, MAX_VALUE));
}
int ClearedLevel::Value() {
  return CountInRange(key, PlayerPrefs::GetInt(key, defaultValue), MAX_VALUE, "the saved value");
}
void ClearedLevel::SetValue(int value) {
  PlayerPrefs::SetInt(key, CountInRange(key, value, MAX_VALUE, "the value to save"));
}

int TotalCoin::Value() { return PlayerPrefs::GetInt(KEY, defaultValue); }
void TotalCoin::SetValue(int value) { PlayerPrefs::SetInt(KEY, value); }

bool ResultState::Value() { return valueFromInt(PlayerPrefs::GetInt(key, intFromValue(defaultValue))); }
void ResultState::SetValue(bool isSuccess) { PlayerPrefs::SetInt(key, intFromValue(isSuccess)); }

template <class Self, bool Default>
bool StoredFlag<Self, Default>::Value() {
  return isActive(PlayerPrefs::GetInt(Self::KEY, ActiveStateNum(Default)));
}

template <class Self, bool Default>
void StoredFlag<Self, Default>::SetValue(bool value) {
  PlayerPrefs::SetInt(Self::KEY, ActiveStateNum(value));
}

template class StoredFlag<SoundActive, true>;
template class StoredFlag<VibrationActive, true>;
template class StoredFlag<InstagramFollowButtonTapped, false>;

int InterstitialShowTimes::Value() {
  return CountInRange(KEY, PlayerPrefs::GetInt(KEY, defaultValue), MAX_VALUE, "the saved value");
}
void InterstitialShowTimes::SetValue(int value) {
  PlayerPrefs::SetInt(KEY, CountInRange(KEY, value, MAX_VALUE, "the value to save"));
}

int CountFromNotification::Value() { return PlayerPrefs::GetInt(KEY, defaultValue); }
void CountFromNotification::SetValue(int value) { PlayerPrefs::SetInt(KEY, value); }

}  // namespace wc
