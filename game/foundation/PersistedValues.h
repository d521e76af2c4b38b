#pragma once
// Everything the game remembers between scenes and runs, one accessor class per key. Nothing is cached:
// every read asks the save store and every write goes to it at once.
#include <cstdint>
#include <limits>

namespace wc {

// Levels finished so far. One rule for a count out of range (a damaged save, or the end of the counter):
// it reads, and is written, as the nearest of 0 and MAX_VALUE, with a warning. So the title, the game and
// the result scene agree on the level, and the level after the count (count + 1) always fits an int.
class ClearedLevel {
 public:
  static constexpr const char* key = "ClearedLevel";
  static constexpr int defaultValue = 0;
  static constexpr int MAX_VALUE = std::numeric_limits<int>::max() - 1;
  static int Value();
  static void SetValue(int value);
  // A count brought into range by that rule.
  static int Clamp(std::int64_t count);
  // The count of levels before 1-based `level` (the index of its customer and fish), by the same rule.
  static int BeforeLevel(int level) { return Clamp(static_cast<std::int64_t>(level) - 1); }
};

class TotalCoin {
 public:
  static constexpr const char* KEY = "TotalCoin";
  static constexpr int defaultValue = 0;
  static int Value();
  static void SetValue(int value);
};

class ResultState {
 public:
  static constexpr const char* key = "ResultState";
  static constexpr bool defaultValue = false;
  static bool Value();
  static void SetValue(bool isSuccess);
  static bool valueFromInt(int zeroOrOne) { return zeroOrOne == 1; }
  static int intFromValue(bool isSuccess) { return isSuccess ? 1 : 0; }
};

// The setting-like flags share their encoding: 1 is on, anything else off.
template <class Self, bool Default>
class StoredFlag {
 public:
  static constexpr int TRUE_NUM = 1;
  static constexpr int FALSE_NUM = 0;
  static constexpr bool defaultValue = Default;
  static bool isActive(int number) { return number == TRUE_NUM; }
  static int ActiveStateNum(bool isActive) { return isActive ? TRUE_NUM : FALSE_NUM; }
  static bool Value();
  static void SetValue(bool value);
};

class SoundActive : public StoredFlag<SoundActive, true> {
 public:
  static constexpr const char* KEY = "SoundActive";
};

class VibrationActive : public StoredFlag<VibrationActive, true> {
 public:
  static constexpr const char* KEY = "VibrationActive";
};

class InstagramFollowButtonTapped : public StoredFlag<InstagramFollowButtonTapped, false> {
 public:
  static constexpr const char* KEY = "InstagramFollowButtonTapped";
};

// Interstitials dismissed so far. Out of [0, MAX_VALUE] it reads and is written as the nearest end, with a
// warning, as ClearedLevel does, so the next count (count + 1) always fits an int.
class InterstitialShowTimes {
 public:
  static constexpr const char* KEY = "InterstitialShowTimes";
  static constexpr int defaultValue = 0;
  static constexpr int MAX_VALUE = std::numeric_limits<int>::max() - 1;
  static int Value();
  static void SetValue(int value);
};

class CountFromNotification {
 public:
  static constexpr const char* KEY = "CountFromNotification";
  static constexpr int defaultValue = 0;
  static int Value();
  static void SetValue(int value);
};

}  // namespace wc
