#pragma once
// An image the GPU draws into or that code fills with pixels (decoded video frames), of a given width, height
// and depth-buffer precision. Cameras render into one through Camera::targetTexture; the UI shows one through
// UiTextureRef{RenderTexture, id()}. Headless runs keep the pixels that code writes and draw nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wc {

class RenderTexture {
 public:
  // Largest side accepted, so a size read from a file cannot ask for a huge buffer.
  static constexpr int kMaxSide = 8192;

  // Null (and an error line) for a size outside 1..kMaxSide or a depth other than 0, 16, 24 or 32 bits.
  static std::shared_ptr<RenderTexture> Create(int width, int height, int depthBits = 24, std::string name = {});
  // The live texture with this id, or null.
  static std::shared_ptr<RenderTexture> Find(std::uint32_t id);
  ~RenderTexture();

  std::uint32_t id() const { return id_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int depthBits() const { return depthBits_; }
  const std::string& name() const { return name_; }

  // Replaces the picture with CPU pixels: width*height*4 bytes, RGBA, row 0 the picture's top. False on a
  // wrong size. The renderer uploads it before the next frame.
  bool SetPixels(const std::vector<std::uint8_t>& rgba);
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  std::uint64_t pixelsVersion() const { return pixelsVersion_; }

  // All live textures, for the renderer.
  static std::vector<std::shared_ptr<RenderTexture>> All();

 private:
  RenderTexture(std::uint32_t id, int w, int h, int depth, std::string name);
  std::uint32_t id_;
  int width_, height_, depthBits_;
  std::string name_;
  std::vector<std::uint8_t> pixels_;
  std::uint64_t pixelsVersion_ = 0;
};

}  // namespace wc
