#pragma once
// Reads the models a scene names (through its templates too) into the shared model cache, so that loading the
// scene later finds them parsed. Meant for a second thread while the display opens; a scene that cannot be read
// here is left for the real load to report.
#include <filesystem>
#include <string>

namespace wc::app {

// The number of models named (each read once, or found cached).
int PreloadSceneModels(const std::filesystem::path& assetRoot, const std::string& sceneName);

}  // namespace wc::app
