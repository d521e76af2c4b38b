// Layout and draw-list building for a screen of 200 UI elements: 150 images (some filled), 40 texts and
// 10 progress bars under nested panels, on a scaled overlay canvas.
#include <benchmark/benchmark.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace wc;
using namespace wc::ui;

// Each of the ten panels counts itself plus 19 children, which makes 200. Among the children, i =
// 0, 5, 10 and 15 are texts, 7 is a progress bar and the other 14 are images; with the panel's own
// image that gives 15 images, 4 texts and 1 bar per panel.
void BuildScreen(Engine& engine) {
  GameObject* root = engine.CreateGameObject("Canvas");
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>();
  root->AddComponent<CanvasScaler>();
  int made = 0;
  for (int p = 0; p < 10; ++p) {
    GameObject* panel = engine.CreateGameObject("Panel", &root->transform());
    auto* prt = panel->AddComponent<RectTransform>();
    // Panel p is anchored across the full width and one tenth of the height: p = 3 spans 0.3 to
    // 0.4.
    prt->SetAnchorMin({0, 0.1f * static_cast<float>(p)});
    prt->SetAnchorMax({1, 0.1f * static_cast<float>(p + 1)});
    prt->SetSizeDelta({-20, -10});
    panel->AddComponent<Image>();
    ++made;
    for (int i = 0; made < 200 && i < 19; ++i, ++made) {
      GameObject* e = engine.CreateGameObject("E", &panel->transform());
      auto* rt = e->AddComponent<RectTransform>();
      // Steps of 50 under a width of 48 leave a gap of 2 between neighbours.
      rt->SetAnchoredPosition({-480.0f + 50.0f * static_cast<float>(i), 0});
      rt->SetSizeDelta({48, 48});
      if (i % 5 == 0) {
        // i stays below 19, so every number is different: panel 2, child 5 reads "Lv 43".
        e->AddComponent<Text>()->SetText("Lv " + std::to_string(p * 19 + i));
      } else if (i == 7) {
        e->AddComponent<ProgressBar>()->SetFillAmount(0.4f);
      } else {
        auto* img = e->AddComponent<Image>();
        // Reached by 3, 6, 9, 12 and 18 only, as 0 and 15 are already texts: five filled images
        // per panel.
        if (i % 3 == 0) {
          img->type = ImageType::Filled;
          img->SetFillAmount(0.6f);
        }
      }
    }
  }
}

void BM_Layout200Elements(benchmark::State& state) {
  RegisterUiComponents(Context::Current().Get<ComponentRegistry>());
  testing::TestWorld world;
  world.AddScene("Empty", R"({"objects": []})");
  world.Load("Empty");
  // The UiSystem belongs to the shared Context and outlives this function, which the library may
  // call several times while settling the iteration count, so it is reset before the screen is
  // built again.
  Context::Current().Get<UiSystem>().Reset();
  BuildScreen(world.engine());
  world.Step();
  Context::Current().Get<UiSystem>().Layout(true);  // glyphs rasterised once, outside the timing
  for (auto _ : state) {
    Context::Current().Get<UiSystem>().Layout(true);
    benchmark::DoNotOptimize(Context::Current().Get<UiSystem>().drawList().quads.data());
  }
  // Read after the loop, so it describes the last layout and adds nothing to the time.
  state.counters["quads"] = static_cast<double>(Context::Current().Get<UiSystem>().drawList().quads.size());
}
BENCHMARK(BM_Layout200Elements)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
