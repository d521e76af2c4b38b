#pragma once
// Parts of the game that pull in large libraries (the video codecs, say) live in shared modules of their own and
// are loaded the first time they are needed, so starting the game does not pay for linking them. A module is
// looked for beside the installed binary (<prefix>/lib/wendlecove/lib<name>.so), or, for a binary of the build
// tree, in the build tree's module folder; it is never unloaded.
//
// Builds without dynamic loading (the web) link their modules into the program instead: each exported
// function enters itself in a table with WC_LINKED_MODULE_FUNCTION, and Load finds the module there by name.
#include <string>
#include <string_view>

namespace wc {

class PluginLibrary {
 public:
  // The loaded module, or null with `error` set (a missing file, a missing library it needs). Thread-safe:
  // concurrent callers for one name wait for the same load, and a failed load is not retried.
  static const PluginLibrary* Load(std::string_view name, std::string& error);

  // The address of an exported symbol, or null.
  void* Symbol(const char* symbol) const;
  // The exported function `symbol` of module `name`, or null with `error` set (no module, or no such function).
  template <typename Function>
  static Function LoadFunction(std::string_view name, const char* symbol, std::string& error) {
    return reinterpret_cast<Function>(LoadSymbol(name, symbol, error));
  }
  const std::string& path() const { return path_; }

#ifdef WC_MODULES_LINKED_IN
  // Enters an exported function of a module linked into the program (WC_LINKED_MODULE_FUNCTION does this
  // before main).
  static void RegisterLinkedFunction(const char* module, const char* symbol, void* address);
#endif

 private:
  static void* LoadSymbol(std::string_view name, const char* symbol, std::string& error);
  PluginLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  void* handle_;
  std::string path_;
};

}  // namespace wc

// WC_LINKED_MODULE_FUNCTION(module, function), after a module's exported function: where modules are linked
// in, enters `function` under its own name for module `module`; elsewhere it is nothing.
#ifdef WC_MODULES_LINKED_IN
#define WC_LINKED_MODULE_FUNCTION(module, function)                                                     \
  namespace {                                                                                           \
  [[maybe_unused]] const bool wc_linked_##function =                                                    \
      (::wc::PluginLibrary::RegisterLinkedFunction(#module, #function, reinterpret_cast<void*>(&function)), \
       true);                                                                                           \
  }
#else
#define WC_LINKED_MODULE_FUNCTION(module, function)
#endif
