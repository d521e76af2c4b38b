/*
 * Checks that a render texture keeps its properties and can be found by id while it lives, that
 * impossible sizes and depths yield null, and that screenshot names cannot add folders.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screenshot.h"

namespace wc {
namespace {

TEST(RenderTexture, KeepsItsSizeDepthAndPixels) {
  LogCapture log;
  auto t = RenderTexture::Create(320, 180, 16, "video");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width(), 320);
  EXPECT_EQ(t->height(), 180);
  EXPECT_EQ(t->depthBits(), 16);
  EXPECT_EQ(RenderTexture::Find(t->id()), t);
  EXPECT_FALSE(t->SetPixels(std::vector<std::uint8_t>(10)));
  EXPECT_TRUE(t->SetPixels(std::vector<std::uint8_t>(320 * 180 * 4, 7)));
  // Only the accepted upload counts; the ten-byte one left the version alone.
  EXPECT_EQ(t->pixelsVersion(), 1u);
  auto id = t->id();
  // Dropping the last owner ends the lookup, so the id is copied first.
  t.reset();
  EXPECT_EQ(RenderTexture::Find(id), nullptr);
}

TEST(RenderTexture, RefusesSizesItCannotMake) {
  LogCapture log;
  struct Case {
    int w, h, depth;
  } cases[] = {{0, 10, 24}, {10, -1, 24}, {RenderTexture::kMaxSide + 1, 4, 24}, {4, 4, 8}, {4, 4, 33}};
  for (auto c : cases) EXPECT_EQ(RenderTexture::Create(c.w, c.h, c.depth), nullptr) << c.w << "x" << c.h << "@" << c.depth;
}

TEST(Screenshot, FileNamesStayInTheFolder) {
  auto dir = std::filesystem::temp_directory_path() / "wc-shot-names";
  auto p = NextScreenshotPath(dir, "../../etc/passwd");
  EXPECT_EQ(p.parent_path(), dir);
  // Each dot and slash becomes an underscore, six of them before "etc".
  EXPECT_EQ(p.filename().string(), "______etc_passwd-1.png");
}

}  // namespace
}  // namespace wc
