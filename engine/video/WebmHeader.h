#pragma once
// What a WebM (Matroska) file says about itself before its first cluster: the picture size, the length, the
// frame rate and which tracks it has. A player that cannot ask a decoder (the browser decodes on its own
// schedule) knows a clip's shape from this the moment it opens.
#include <optional>
#include <string>
#include <string_view>

namespace wc {

struct WebmHeader {
  int width = 0;          // of the first video track
  int height = 0;
  double duration = 0;    // seconds; 0 when the file does not say
  double frameRate = 0;   // frames per second from the video track's default duration; 0 when not given
  std::string videoCodec; // Matroska codec id, e.g. "V_VP9"
  bool hasAudio = false;
};

// Reads `bytes` (the file, or at least its start up to the first cluster). Nothing, with `error` set, when they
// are not a WebM/Matroska file or hold no video track with a picture size.
std::optional<WebmHeader> ReadWebmHeader(std::string_view bytes, std::string& error);

}  // namespace wc
