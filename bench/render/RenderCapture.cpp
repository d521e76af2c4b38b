// Writes PNGs of the benchmark scene and of the Preview scene after a fixed number of virtual-clock frames (each
// one drawn) and,
// given a folder of earlier captures, says how many pixels differ and by how much, so two builds of the
// renderer can be compared pixel by pixel:
//   SDL_VIDEODRIVER=offscreen WC_ASSET_DIR=assets build/<dir>/bench/render/render_capture OUT_DIR [FRAMES [REF_DIR]]
// Exit status 0 when every picture was written (and matches REF_DIR exactly, when given).
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/render/BenchScenes.h"
#include "engine/anim/AnimComponents.h"
#include "engine/fx/FxComponents.h"
#include "engine/platform/Display.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "tests/support/TestWorld.h"

namespace {

bool Capture(wc::Display& display, const std::string& scene, const std::string& json, int frames,
             const std::filesystem::path& file) {
  wc::testing::TestWorld world;
  if (!json.empty()) world.AddScene(scene, json);
  if (!world.Load(scene)) return false;
  int w = display.pixelWidth(), h = display.pixelHeight();
  // Every frame drawn, as the game draws them: the last one is drawn over what the renderer kept from the
  // frames before (the still scenery), and must come out as a first frame would.
  for (int i = 0; i < frames; ++i) {
    world.Step();
    display.renderer().RenderFrame(world.engine(), w, h, nullptr);
  }
  return wc::WriteScreenshotPng(file, w, h, display.renderer().ReadPixels(w, h));
}

// Prints the number of differing pixels and the largest channel difference; true when the pictures are equal.
bool Compare(const std::filesystem::path& a, const std::filesystem::path& b) {
  int wa = 0, ha = 0, wb = 0, hb = 0, channels = 0;
  unsigned char* pa = stbi_load(a.string().c_str(), &wa, &ha, &channels, 4);
  unsigned char* pb = stbi_load(b.string().c_str(), &wb, &hb, &channels, 4);
  bool equal = false;
  if (!pa || !pb || wa != wb || ha != hb) {
    std::printf("%s: cannot be compared with %s\n", a.filename().string().c_str(), b.string().c_str());
  } else {
    long differing = 0;
    int largest = 0;
    for (long i = 0; i < static_cast<long>(wa) * ha; ++i) {
      int d = 0;
      for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(pa[i * 4 + c] - pb[i * 4 + c]));
      differing += d > 0;
      largest = std::max(largest, d);
    }
    std::printf("%s: %ld of %d pixels differ, by at most %d\n", a.filename().string().c_str(), differing, wa * ha,
                largest);
    equal = differing == 0;
  }
  stbi_image_free(pa);
  stbi_image_free(pb);
  return equal;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: render_capture OUT_DIR [FRAMES [REF_DIR]]\n");
    return 2;
  }
  std::filesystem::path out = argv[1];
  int frames = argc > 2 ? std::atoi(argv[2]) : 10;
  std::filesystem::create_directories(out);
  wc::RegisterRenderComponents(::wc::Context::Current().Get<wc::ComponentRegistry>());
  wc::RegisterAnimComponents(::wc::Context::Current().Get<wc::ComponentRegistry>());
  wc::RegisterFxComponents(::wc::Context::Current().Get<wc::ComponentRegistry>());
  wc::DisplayOptions options;
  options.offscreen = true;
  auto display = wc::Display::Create(options);
  if (!display) return 1;
  bool ok = true;
  for (const auto& [scene, json] : {std::pair<std::string, std::string>{"Twelve", wc::bench::SceneWithTwelveFish()},
                                    {"Preview", ""}}) {
    auto file = out / (scene + ".png");
    if (!Capture(*display, scene, json, frames, file)) {
      ok = false;
      continue;
    }
    if (argc > 3) ok = Compare(file, std::filesystem::path(argv[3]) / (scene + ".png")) && ok;
  }
  return ok ? 0 : 1;
}
