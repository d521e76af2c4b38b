// PluginLibrary where modules are linked into the program (the web): no files and no dlopen, only the table
// the modules' exported functions enter themselves in before main.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "engine/core/PluginLibrary.h"

namespace wc {
namespace {

struct Table {
  std::mutex mutex;
  // module -> symbol -> address
  std::map<std::string, std::map<std::string, void*, std::less<>>, std::less<>> functions;
  std::map<std::string, std::unique_ptr<PluginLibrary>, std::less<>> loaded;
};

// Never destroyed: entries are made by static initialisers of other files, in any order.
Table& LinkedTable() {
  static auto* table = new Table;
  return *table;
}

}  // namespace

void PluginLibrary::RegisterLinkedFunction(const char* module, const char* symbol, void* address) {
  Table& table = LinkedTable();
  std::lock_guard lock(table.mutex);
  table.functions[module][symbol] = address;
}

const PluginLibrary* PluginLibrary::Load(std::string_view name, std::string& error) {
  Table& table = LinkedTable();
  std::lock_guard lock(table.mutex);
  if (auto it = table.loaded.find(name); it != table.loaded.end()) return it->second.get();
  auto module = table.functions.find(name);
  if (module == table.functions.end()) {
    error = "the module " + std::string(name) + " is not part of this build";
    return nullptr;
  }
  // The handle is the module's own row of the table, which lives as long as the program.
  auto* library = new PluginLibrary(&module->second, "linked-in module " + std::string(name));
  table.loaded.emplace(std::string(name), std::unique_ptr<PluginLibrary>(library));
  return library;
}

void* PluginLibrary::Symbol(const char* symbol) const {
  Table& table = LinkedTable();
  std::lock_guard lock(table.mutex);
  const auto& functions = *static_cast<const std::map<std::string, void*, std::less<>>*>(handle_);
  auto it = functions.find(symbol);
  return it == functions.end() ? nullptr : it->second;
}

void* PluginLibrary::LoadSymbol(std::string_view name, const char* symbol, std::string& error) {
  const PluginLibrary* library = Load(name, error);
  if (!library) return nullptr;
  void* address = library->Symbol(symbol);
  if (!address) error = "the " + library->path() + " has no " + symbol;
  return address;
}

}  // namespace wc
