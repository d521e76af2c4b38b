/*
 * Checks that AudioClip reads WAV bytes and raw samples, and refuses bad ones with a reason. Wav
 * builds a file in memory from the Put helpers, which the tests load as it is or damage at known
 * offsets. The last test loads sounds the game ships.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Assets.h"

namespace wc {
namespace {

// Lowest byte first, as RIFF wants it: 0x01020304 is written as 04 03 02 01.
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutTag(std::vector<std::uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// A canonical PCM WAV; the sizes can be overridden to build damaged files.
std::vector<std::uint8_t> Wav(int rate, int channels, int bits, std::uint32_t frames,
                              std::optional<std::uint32_t> dataSize = std::nullopt) {
  std::vector<std::uint8_t> b;
  const std::uint32_t bytes = frames * channels * (bits / 8);
  PutTag(b, "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36, plus the samples.
  Put32(b, 36 + bytes);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  // Format 1 is plain PCM.
  Put16(b, 1);
  Put16(b, static_cast<std::uint16_t>(channels));
  Put32(b, static_cast<std::uint32_t>(rate));
  Put32(b, static_cast<std::uint32_t>(rate * channels * bits / 8));
  Put16(b, static_cast<std::uint16_t>(channels * bits / 8));
  Put16(b, static_cast<std::uint16_t>(bits));
  PutTag(b, "data");
  // Only this declared size can be overridden; the RIFF size and the bytes that follow stay true
  // to the frame count.
  Put32(b, dataSize.value_or(bytes));
  for (std::uint32_t i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(i * 7));
  return b;
}

TEST(AudioClip, ReadsPcmWavIntoSixteenBitSamples) {
  struct Case {
    int rate, channels, bits;
    std::uint32_t frames;
  };
  for (Case c : {Case{22050, 1, 16, 2205}, Case{44100, 2, 16, 441}, Case{8000, 1, 8, 800}}) {
    std::string error;
    auto clip = AudioClip::FromWavBytes(Wav(c.rate, c.channels, c.bits, c.frames), "t", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->sampleRate(), c.rate);
    EXPECT_EQ(clip->channels(), c.channels);
    // A frame holds one sample for each channel, so 441 stereo frames are 882 samples and last
    // 0.01 s.
    EXPECT_EQ(clip->frames(), c.frames);
    EXPECT_NEAR(clip->length(), static_cast<double>(c.frames) / c.rate, 1e-9);
  }
}

TEST(AudioClip, DamagedBytesAreRefusedWithAReason) {
  std::vector<std::uint8_t> truncated = Wav(22050, 1, 16, 1000);
  // The header is 44 bytes long, so 30 ends inside the format chunk.
  truncated.resize(30);
  std::vector<std::uint8_t> badChannels = Wav(22050, 1, 16, 100);
  // The low byte of the channel count; the high byte is already zero.
  badChannels[22] = 0;  // zero channels
  std::vector<std::uint8_t> garbage(500);
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 31 + 5);
  std::vector<std::uint8_t> oggBytes = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  for (const Case& c : {Case{"empty", {}}, Case{"garbage", garbage}, Case{"not wav", oggBytes},
                        Case{"cut in the header", truncated}, Case{"zero channels", badChannels},
                        Case{"no samples", Wav(22050, 1, 16, 0)}}) {
    std::string error;
    EXPECT_FALSE(AudioClip::FromWavBytes(c.bytes, "bad", error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(AudioClip, HugeDeclaredDataSizeReadsOnlyWhatIsThere) {
  std::string error;
  // The declared size is so near the 32-bit limit that adding the 44-byte header wraps round to
  // 28. Either a refusal with a reason or a clip of at most the 100 real frames will do.
  auto clip = AudioClip::FromWavBytes(Wav(22050, 1, 16, 100, 0xFFFFFFF0u), "big", error);
  if (clip) EXPECT_LE(clip->frames(), 100u);
  else EXPECT_FALSE(error.empty());
}

TEST(AudioClip, FromPcmChecksTheLayout) {
  std::string error;
  // Three samples cannot be shared out evenly between two channels.
  EXPECT_FALSE(AudioClip::FromPcm("odd", std::vector<std::int16_t>(3), 44100, 2, error));
  EXPECT_FALSE(AudioClip::FromPcm("rate", std::vector<std::int16_t>(4), 0, 2, error));
  auto ok = AudioClip::FromPcm("ok", std::vector<std::int16_t>(88200), 44100, 2, error);
  ASSERT_TRUE(ok) << error;
  // 88200 samples are 44100 stereo frames, one second at this rate.
  EXPECT_DOUBLE_EQ(ok->length(), 1.0);
}

TEST(AudioClip, ShippedSoundsLoad) {
  for (const char* name : {"strike", "button", "success", "failure"}) {
    std::string error;
    auto clip = AudioClip::LoadWav(Assets::Path(std::string("sounds/") + name + ".wav"), name, error);
    // Fatal, because the clip is dereferenced below; the sounds after a failed one are then not
    // tried.
    ASSERT_TRUE(clip) << name << ": " << error;
    EXPECT_GT(clip->length(), 0.05) << name;
    EXPECT_LT(clip->length(), 2.0) << name;
  }
}

}  // namespace
}  // namespace wc
