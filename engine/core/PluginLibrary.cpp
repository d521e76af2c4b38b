#include "engine/core/PluginLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

#include "engine/core/BuildTree.h"


namespace wc {
namespace {

struct Entry {
  std::unique_ptr<PluginLibrary> library;
  std::string error;
};

// Installed beside the binary (<prefix>/bin/x, <prefix>/lib/wendlecove). A binary of the build tree (the game,
// a test, a benchmark) without that layout uses the modules built with it; an installed binary never looks
// into a build tree.
std::filesystem::path FindModule(std::string_view name) {
  const std::string file = "lib" + std::string(name) + ".so";
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::filesystem::path("lib/wendlecove") / file;
  const auto installed = exe.parent_path().parent_path() / "lib" / "wendlecove" / file;
  if (std::filesystem::is_regular_file(installed, ec)) return installed;
  if (const auto& tree = RunningBuildTree(); tree && !tree->modules.empty()) return tree->modules / file;
  return installed;
}

}  // namespace

const PluginLibrary* PluginLibrary::Load(std::string_view name, std::string& error) {
  // Never destroyed: a load may still be under way on another thread while the process exits.
  static auto* mutex = new std::mutex;
  static auto* loaded = new std::map<std::string, Entry, std::less<>>;
  std::lock_guard lock(*mutex);
  auto it = loaded->find(name);
  if (it == loaded->end()) {
    Entry entry;
    auto path = FindModule(name);
    // RTLD_LOCAL keeps the module's libraries out of the symbol lookups of everything loaded later.
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      entry.library.reset(new PluginLibrary(handle, path.string()));
    } else {
      const char* reason = dlerror();
      entry.error = "the module " + path.string() + " cannot be loaded: " + (reason ? reason : "unknown reason");
    }
    it = loaded->emplace(std::string(name), std::move(entry)).first;
  }
  if (!it->second.library) error = it->second.error;
  return it->second.library.get();
}

void* PluginLibrary::Symbol(const char* symbol) const { return dlsym(handle_, symbol); }

void* PluginLibrary::LoadSymbol(std::string_view name, const char* symbol, std::string& error) {
  const PluginLibrary* library = Load(name, error);
  if (!library) return nullptr;
  void* address = library->Symbol(symbol);
  if (!address) error = "the module " + library->path() + " has no " + symbol;
  return address;
}

}  // namespace wc
