#pragma once
// A fresh folder for one prefs test, with the store's file name in it.
#include "tests/support/TempDir.h"

namespace wc::prefs::testing {

class TempDir : public wc::testing::TempDir {
 public:
  TempDir() : wc::testing::TempDir("wc-prefs") {}
  std::filesystem::path file() const { return path() / "prefs.sqlite3"; }
};

}  // namespace wc::prefs::testing
