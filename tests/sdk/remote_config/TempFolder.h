#pragma once
// A fresh folder under the system temp folder, removed with everything in it afterwards.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/TempDir.h"

namespace wc::sdk::testing {

class TempFolder : public wc::testing::TempDir {
 public:
  TempFolder() : wc::testing::TempDir("wc-services") {}
};

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace wc::sdk::testing
