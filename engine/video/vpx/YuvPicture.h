#pragma once
// One decoded picture in 8-bit 4:2:0 (three planes), kept apart from the decoder, which reuses its own buffers
// on the next packet; and its conversion to RGBA rows at any size.
#include <cstdint>
#include <vector>

namespace wc {

struct YuvPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> y, u, v;  // rows packed: y is width wide, u and v (width + 1) / 2
  double seconds = 0;

  int chromaWidth() const { return (width + 1) / 2; }
  int chromaHeight() const { return (height + 1) / 2; }
  // Copies planes given with their own row strides.
  void Assign(int w, int h, const std::uint8_t* const planes[3], const int strides[3]);
};

// BT.601 limited range, as the encoder tools write. At the picture's own size each chroma sample covers its
// 2x2 block of pixels; any other size is sampled bilinearly, luma and chroma alike.
void ConvertToRgba(const YuvPicture& picture, int width, int height, std::vector<std::uint8_t>& rgba);

}  // namespace wc
