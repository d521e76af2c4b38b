#pragma once
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace wc::app {

// `wendlecove prefs list|get KEY|set KEY VALUE|delete KEY` on the save store of `dataDir`.
int RunPrefsCommand(const std::filesystem::path& dataDir, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err);

}  // namespace wc::app
