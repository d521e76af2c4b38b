// Feeds arbitrary text to the scene loader as an inline scene (and, after a NUL byte, an inline template named
// "Fuzz" that the scene may instantiate), read and built through a registry of every component the game ships.
// A SceneLoadError is the only accepted failure; anything else (another exception, a crash, a sanitizer report)
// is a bug. Run through tools/run-fuzzers, or:
//   <build>/engine/scene_io/fuzz/wc_scene_loader_fuzz -max_total_time=300 <corpus dir> <build>/fuzz-seeds/scene
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/Boot.h"
#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/scene_io/SceneFiles.h"

namespace {

struct Harness {
  wc::Context context;
  wc::Context::Scope contextScope{context};
  wc::ComponentRegistry registry;
  std::unique_ptr<wc::prefs::PrefsStore> store;
  std::unique_ptr<wc::Engine> engine;
  std::unique_ptr<wc::SceneFiles> files;

  Harness() {
    wc::Log::SetConsoleEnabled(false);
    wc::app::RegisterAllComponents(registry);
    store = wc::prefs::PrefsStore::OpenInMemory();
    ::wc::Context::Current().Install<wc::prefs::PrefsStore>(store.get());
    engine = std::make_unique<wc::Engine>(wc::EngineOptions{});
    // Real templates (Services, Coin ...) stay reachable from the fuzzed text.
    files = std::make_unique<wc::SceneFiles>(wc::Assets::Root(), registry);
    ::wc::Context::Current().Install<wc::SceneFiles>(files.get());
  }
};

Harness& TheHarness() {
  static Harness harness;
  return harness;
}

// With WC_FUZZ_WRITE_DICT=<file> set, writes a libFuzzer dictionary of the registry's type and field names
// (tools/run-fuzzers passes it back with -dict), so mutations reach the field readers.
void WriteDictionary(const wc::ComponentRegistry& registry, const char* path) {
  std::FILE* out = std::fopen(path, "w");
  if (!out) return;
  auto word = [out](const std::string& w) { std::fprintf(out, "\"\\\"%s\\\"\"\n", w.c_str()); };
  for (const char* key : {"objects", "id", "name", "active", "layer", "tag", "transform", "position", "rotation",
                          "scale", "components", "children", "template", "type", "ref", "enabled", "Fuzz"})
    word(key);
  for (const std::string& type : registry.Names()) {
    word(type);
    for (const std::string& field : registry.Find(type)->fieldNames()) word(field);
  }
  for (const char* token : {"{", "}", "[", "]", ":", ",", "null", "true", "false", "1e309", "-0.5",
                            "9223372036854775808", "{\\\"ref\\\":1}", "\\x00"})
    std::fprintf(out, "\"%s\"\n", token);
  std::fclose(out);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Harness& h = TheHarness();
  if (const char* path = std::getenv("WC_FUZZ_WRITE_DICT")) WriteDictionary(h.registry, path);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Harness& h = TheHarness();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  h.files->AddInlineScene("FuzzScene", std::string(input.substr(0, split)));
  h.files->AddInlineTemplate("Fuzz", split == std::string_view::npos ? std::string("{}")
                                                                     : std::string(input.substr(split + 1)));
  try {
    auto parsed = h.files->Read("FuzzScene");
    // Built and dropped without waking, as a load that fails halfway is: no behaviour runs on fuzzed data.
    wc::Scene scene("FuzzScene");
    wc::Engine::BuildScope scope(*h.engine);
    h.files->Build(*parsed, scene);
  } catch (const wc::SceneLoadError&) {
  } catch (const std::exception& e) {
    std::fprintf(stderr, "scene loader let an unexpected exception through: %s\n", e.what());
    std::abort();
  }
  return 0;
}
