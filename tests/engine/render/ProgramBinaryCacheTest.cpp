/*
 * Checks that the on-disk cache of program binaries returns exactly what was stored, and returns
 * nothing when a file is damaged or no folder was given. A key is derived from the driver and
 * source text and also names the file, which lets the damage test rewrite that file behind the
 * cache's back. A failed load is an empty result and not an exception, so a caller can simply
 * build the program again.
 */
#include "engine/render/ProgramBinaryCache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "tests/support/TempDir.h"

namespace wc {
namespace {

ProgramBinary Sample() { return ProgramBinary{0x8741, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}; }

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const std::filesystem::path& p, const std::string& bytes) {
  // The temporary stream is closed at the end of the statement, so the bytes are in the file
  // before the next Load.
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(ProgramBinaryCache, ABinaryComesBackAsStored) {
  testing::TempDir dir;
  // The test does not create this subfolder; Store has to succeed all the same.
  ProgramBinaryCache cache(dir.path() / "programs");
  const auto key = ProgramBinaryCache::KeyFor("driver", "sources");
  EXPECT_FALSE(cache.Load(key));
  ASSERT_TRUE(cache.Store(key, Sample()));
  auto back = cache.Load(key);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->format, Sample().format);
  EXPECT_EQ(back->bytes, Sample().bytes);
  cache.Forget(key);
  EXPECT_FALSE(cache.Load(key));
}

TEST(ProgramBinaryCache, TheKeyFollowsTheDriverAndEverySourceByte) {
  const auto key = ProgramBinaryCache::KeyFor("Mesa llvmpipe 22.3", "void main() {}");
  EXPECT_EQ(key, ProgramBinaryCache::KeyFor("Mesa llvmpipe 22.3", "void main() {}"));
  EXPECT_NE(key, ProgramBinaryCache::KeyFor("Mesa llvmpipe 23.0", "void main() {}"));
  EXPECT_NE(key, ProgramBinaryCache::KeyFor("Mesa llvmpipe 22.3", "void main() { }"));
  // The driver and the sources cannot trade characters and collide.
  EXPECT_NE(ProgramBinaryCache::KeyFor("ab", "c"), ProgramBinaryCache::KeyFor("a", "bc"));
}

TEST(ProgramBinaryCache, DamagedOrForeignFilesAreIgnored) {
  testing::TempDir dir;
  ProgramBinaryCache cache(dir.path());
  const auto key = ProgramBinaryCache::KeyFor("driver", "sources");
  ASSERT_TRUE(cache.Store(key, Sample()));
  const auto file = dir.path() / (key + ".bin");
  const std::string good = ReadAll(file);
  const std::vector<std::pair<const char*, std::function<std::string(std::string)>>> damages = {
      {"one payload byte flipped",
       [](std::string s) { return s.replace(s.size() - 1, 1, 1, static_cast<char>(s.back() ^ 0x40)); }},
      {"cut short", [](std::string s) { return s.substr(0, s.size() - 3); }},
      {"header only", [](std::string s) { return s.substr(0, 20); }},
      {"longer than it says", [](std::string s) { return s + "extra"; }},
      {"another magic", [](std::string s) { return s.replace(0, 1, 1, 'X'); }},
      // The byte count is the eight bytes from offset 12; its top byte set asks for petabytes.
      {"a huge length", [](std::string s) { return s.replace(19, 1, 1, '\x7f'); }},
      {"empty", [](std::string) { return std::string(); }},
      {"text", [](std::string) { return std::string("not a program binary at all, just some text"); }},
  };
  // Each damage starts from the good bytes and the file is truncated on writing, so the cases do
  // not build on one another.
  for (const auto& [name, damage] : damages) {
    WriteAll(file, damage(good));
    EXPECT_FALSE(cache.Load(key)) << name;
  }
}

// A default-constructed cache is switched off, yet Store and Load may still be called: they report
// failure and an empty result.
TEST(ProgramBinaryCache, WithoutAFolderNothingIsKept) {
  ProgramBinaryCache cache;
  EXPECT_FALSE(cache.enabled());
  EXPECT_FALSE(cache.Store("k", Sample()));
  EXPECT_FALSE(cache.Load("k"));
}

}  // namespace
}  // namespace wc
