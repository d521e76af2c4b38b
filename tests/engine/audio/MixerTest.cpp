#include "engine/audio/Mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

// Counts the C++ allocations of the thread that asks, so a test can see that mixing makes none.
namespace {
thread_local bool tCounting = false;
thread_local int tAllocations = 0;
}  // namespace

// GCC takes the free() inside these replacements for a mismatch with the operator new they pair with.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (tCounting) ++tAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace wc {
namespace {

constexpr int kFull = Mixer::kFullVolume;

std::vector<std::int16_t> MixOut(Mixer& m, std::size_t frames) {
  std::vector<std::int16_t> out(frames * static_cast<std::size_t>(m.channels()), 12345);
  m.Mix(out.data(), out.size());
  return out;
}

struct SumCase {
  const char* what;
  std::vector<std::int16_t> a;  // mono, two frames
  int aVolume;
  std::vector<std::int16_t> b;  // empty: one voice only
  int bVolume;
  int master;
  std::vector<std::int16_t> expected;
};

TEST(Mixer, VoicesAreScaledSummedAndSaturated) {
  const std::vector<SumCase> cases = {
      {"one voice at full volume", {1000, -2000}, kFull, {}, 0, kFull, {1000, -2000}},
      {"half volume", {1000, -2000}, kFull / 2, {}, 0, kFull, {500, -1000}},
      {"half master volume", {1000, -2000}, kFull, {}, 0, kFull / 2, {500, -1000}},
      {"two voices add", {1000, -2000}, kFull, {300, 300}, kFull, kFull, {1300, -1700}},
      {"too loud clips at the top", {30000, 30000}, kFull, {30000, 5}, kFull, kFull, {32767, 30005}},
      {"too loud clips at the bottom", {-30000, 1}, kFull, {-30000, 1}, kFull, kFull, {-32768, 2}},
      {"master 0 is silence", {1000, -2000}, kFull, {300, 300}, kFull, 0, {0, 0}},
      {"volumes past the ends are clamped", {1000, -2000}, 3 * kFull, {300, 300}, -5, kFull, {1000, -2000}},
  };
  for (const SumCase& c : cases) {
    Mixer m(1);
    m.SetMasterVolume(c.master);
    ASSERT_EQ(m.Play(-1, c.a.data(), c.a.size(), false, c.aVolume), 0) << c.what;
    if (!c.b.empty()) {
      ASSERT_EQ(m.Play(-1, c.b.data(), c.b.size(), false, c.bVolume), 1) << c.what;
    }
    EXPECT_EQ(MixOut(m, 2), c.expected) << c.what;
  }
}

TEST(Mixer, AOneShotEndsAndFreesItsSlotALoopWrapsAcrossBuffers) {
  const std::vector<std::int16_t> oneShot = {1, 2, 3};
  const std::vector<std::int16_t> loop = {10, 20};
  Mixer m(1);
  EXPECT_EQ(m.Play(-1, oneShot.data(), 3, false), 0);
  EXPECT_EQ(m.Play(-1, loop.data(), 2, true), 1);
  EXPECT_EQ(MixOut(m, 2), (std::vector<std::int16_t>{11, 22}));
  EXPECT_EQ(MixOut(m, 3), (std::vector<std::int16_t>{13, 20, 10}));
  EXPECT_FALSE(m.Playing(0));
  EXPECT_TRUE(m.Playing(1));
  // The freed slot is the first idle one again.
  EXPECT_EQ(m.Play(-1, oneShot.data(), 3, false), 0);
  m.Halt(1);
  EXPECT_FALSE(m.Playing(1));
  EXPECT_EQ(MixOut(m, 4), (std::vector<std::int16_t>{1, 2, 3, 0}));
}

TEST(Mixer, EverySlotBusyRefusesAnIdleSlotButAGivenSlotIsTakenOver) {
  const std::vector<std::int16_t> a = {100}, b = {7};
  Mixer m(1);
  for (int i = 0; i < Mixer::kVoices; ++i) ASSERT_EQ(m.Play(-1, a.data(), 1, true, kFull / 64), i);
  // A paused voice still holds its slot.
  m.SetPaused(3, true);
  EXPECT_EQ(m.Play(-1, b.data(), 1, true), -1);
  EXPECT_EQ(m.Play(3, b.data(), 1, true), 3);
  EXPECT_EQ(MixOut(m, 1), (std::vector<std::int16_t>{(Mixer::kVoices - 1) * 1 + 7}));
  EXPECT_EQ(m.Play(-1, nullptr, 1, false), -1);
  EXPECT_EQ(m.Play(-1, b.data(), 0, false), -1);
  EXPECT_EQ(m.Play(Mixer::kVoices, b.data(), 1, false), -1);
}

TEST(Mixer, PausedVoicesKeepTheirPlaceAndMutedOnesMoveOn) {
  const std::vector<std::int16_t> ramp = {1, 2, 3, 4, 5, 6, 7, 8};
  Mixer m(1);
  const int paused = m.Play(-1, ramp.data(), ramp.size(), false);
  const int muted = m.Play(-1, ramp.data(), ramp.size(), false);
  m.SetVolume(muted, 0);
  m.SetPaused(paused, true);
  EXPECT_EQ(MixOut(m, 2), (std::vector<std::int16_t>{0, 0}));
  m.SetVolume(muted, kFull);
  m.SetPaused(paused, false);
  // The paused voice starts where it stopped, the silenced one where it got to.
  EXPECT_EQ(MixOut(m, 2), (std::vector<std::int16_t>{1 + 3, 2 + 4}));
  // Master volume 0 (the game's mute) also moves on.
  m.SetMasterVolume(0);
  EXPECT_EQ(MixOut(m, 1), (std::vector<std::int16_t>{0}));
  m.SetMasterVolume(kFull);
  EXPECT_EQ(MixOut(m, 1), (std::vector<std::int16_t>{4 + 6}));
}

TEST(Mixer, PausingEverythingHoldsAllAndKeepsTheVoicesPausedOnTheirOwn) {
  const std::vector<std::int16_t> ramp = {1, 2, 3, 4};
  const std::vector<std::int16_t> tens = {10, 20, 30, 40};
  Mixer m(1);
  m.Play(-1, ramp.data(), 4, false);
  const int own = m.Play(-1, tens.data(), 4, false);
  m.SetPaused(own, true);
  m.SetAllPaused(true);
  EXPECT_EQ(MixOut(m, 3), (std::vector<std::int16_t>{0, 0, 0}));
  m.SetAllPaused(false);
  EXPECT_EQ(MixOut(m, 1), (std::vector<std::int16_t>{1}));
  m.SetPaused(own, false);
  EXPECT_EQ(MixOut(m, 1), (std::vector<std::int16_t>{2 + 10}));
}

TEST(Mixer, HaltingSamplesStopsOnlyTheVoicesReadingThem) {
  const std::vector<std::int16_t> a = {1, 1}, b = {100, 100};
  Mixer m(2);
  m.Play(-1, a.data(), 1, true);
  m.Play(-1, b.data(), 1, true);
  m.Play(-1, a.data(), 1, true);
  m.HaltSamples(a.data());
  EXPECT_FALSE(m.Playing(0));
  EXPECT_TRUE(m.Playing(1));
  EXPECT_FALSE(m.Playing(2));
  EXPECT_EQ(MixOut(m, 2), (std::vector<std::int16_t>{100, 100, 100, 100}));
}

TEST(Mixer, ANewChannelCountStopsTheVoicesLaidOutForTheOld) {
  const std::vector<std::int16_t> a = {5, 6};
  Mixer m(2);
  m.Play(-1, a.data(), 1, true);
  m.SetChannels(1);
  EXPECT_EQ(m.channels(), 1);
  EXPECT_FALSE(m.Playing(0));
  m.SetChannels(99);
  EXPECT_EQ(m.channels(), Mixer::kMaxChannels);
}

// A device buffer longer than the mixer's block, with every voice busy: every sample is summed, and the
// device's side allocates nothing.
TEST(Mixer, ALongBufferIsMixedWholeWithoutAllocating) {
  std::vector<std::int16_t> ramp(2 * 1500);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(i % 1000);
  Mixer m(2);
  for (int i = 0; i < Mixer::kVoices; ++i) m.Play(-1, ramp.data(), 1500, true, kFull / 32);
  std::vector<std::int16_t> out(2 * 1200);
  tAllocations = 0;
  tCounting = true;
  m.Mix(out.data(), out.size());
  m.Mix(out.data(), out.size());  // wraps the loops
  tCounting = false;
  EXPECT_EQ(tAllocations, 0);
  // The second buffer starts 1200 frames in: frame 1200..1499, then the loop's start again.
  for (std::size_t f = 0; f < 1200; ++f) {
    const std::size_t at = ((1200 + f) % 1500) * 2;
    const int one = (ramp[at] * (kFull / 32)) >> Mixer::kVolumeBits;
    ASSERT_EQ(out[f * 2], Mixer::kVoices * one) << f;
  }
}

// The device's thread mixes while the game's starts, changes and stops voices; run under a race checker this
// is where a missing lock shows.
TEST(Mixer, TheDeviceThreadMixesWhileTheGameChangesVoices) {
  const std::vector<std::int16_t> a(64, 100);
  Mixer m(1);
  std::atomic<bool> done{false};
  std::atomic<int> mixed{0};
  std::thread device([&] {
    std::int16_t out[64];
    while (!done.load()) {
      m.Mix(out, 64);
      ++mixed;
    }
  });
  // Until the device's side has run a while too, however the two threads are scheduled.
  for (int i = 0; i < 2000 || mixed.load() < 200; ++i) {
    const int slot = m.Play(-1, a.data(), a.size(), i % 2 == 0);
    m.SetVolume(slot, i % kFull);
    m.SetPaused(slot, i % 3 == 0);
    if (i % 5 == 0) m.Halt(slot);
    if (i % 7 == 0) m.SetMasterVolume(i % 2 ? 0 : kFull);
    if (i % 50 == 0) m.HaltSamples(a.data());
  }
  done = true;
  device.join();
  m.HaltSamples(a.data());
  for (int i = 0; i < Mixer::kVoices; ++i) EXPECT_FALSE(m.Playing(i));
}

}  // namespace
}  // namespace wc
