#pragma once
// CPU-side textures the UI draws with: images, font atlases, decoded video frames. The renderer uploads a
// texture when its version differs from the one it last uploaded, and drops GPU copies of removed ids.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Context.h"

namespace wc::ui {

enum class UiPixelFormat {
  Rgba8,      // 4 bytes a pixel
  Coverage8,  // 1 byte a pixel: white with that alpha (glyph pages: a quarter of the memory)
};

inline std::size_t BytesPerPixel(UiPixelFormat format) { return format == UiPixelFormat::Coverage8 ? 1 : 4; }

struct UiTexture {
  int width = 0;
  int height = 0;
  UiPixelFormat format = UiPixelFormat::Rgba8;
  std::vector<std::uint8_t> pixels;  // width * height * BytesPerPixel(format) bytes, row 0 first (the top row)
  std::uint64_t version = 0;       // bumps on every change
  bool linearFilter = true;
  std::string name;
  // Non-zero while the picture is held by the page rather than in `pixels` (a browser's video element, by the
  // id the page knows it by): the renderer copies it from there into the texture, and `pixels` only fills
  // the texture until the page has a picture.
  std::uint32_t externalImage = 0;
};

class UiTextureRegistry {
 public:
  // One per context, made the first time it is asked for.
  using CreatedOnFirstUse = void;

  // Largest side accepted, so a bad size from a file cannot request a huge buffer.
  static constexpr int kMaxSide = 8192;

  // Returns the new id (never 0), or 0 when the size or the pixel count is wrong.
  std::uint32_t Create(std::string name, int width, int height, std::vector<std::uint8_t> pixels,
                       UiPixelFormat format = UiPixelFormat::Rgba8);
  // Replaces the pixels (the size may change); false for an unknown id or wrong sizes.
  bool Update(std::uint32_t id, int width, int height, std::vector<std::uint8_t> pixels,
              UiPixelFormat format = UiPixelFormat::Rgba8);
  // Shows the page's picture `externalImage` from now on (see UiTexture::externalImage), and marks a new one;
  // false for an unknown id. An Update with pixels ends it.
  bool ShowExternal(std::uint32_t id, std::uint32_t externalImage);
  // Loads a PNG/JPEG/TGA file through stb_image; 0 (and a logged error) on failure.
  std::uint32_t LoadFile(const std::string& path);
  // The same for a path below the asset folder; a file loaded before is shared, not loaded again. Each call
  // is one use of the picture, ended by ReleaseAsset: the last one removes it (its pixels, and the GPU copy at
  // the renderer's next prune), so a picture nothing shows any more (an ad's art) does not stay for the run.
  std::uint32_t LoadAsset(const std::string& assetPath);
  void ReleaseAsset(std::uint32_t id);
  std::uint32_t FindByName(const std::string& name) const;
  // The pixels of `id` to change in place, so a writer keeps no copy of its own (nullptr for an unknown id or
  // a picture the page holds); Touch then tells the renderer, as an Update would.
  std::uint8_t* PixelsToEdit(std::uint32_t id);
  bool Touch(std::uint32_t id);
  void Remove(std::uint32_t id);

  // Main thread only (workers post their frames through MainThread). The pointer is valid until the next
  // change to the registry.
  const UiTexture* Find(std::uint32_t id) const;
  // Ids present now, for a renderer that wants to prune.
  std::vector<std::uint32_t> Ids() const;
  // Bumps on any create, update or removal: a renderer with nothing to do can skip the scan.
  std::uint64_t generation() const { return generation_; }

  // Whether anything draws these textures. A run without a display says false: a writer whose pictures only
  // serve to be seen (a video's frames) may then leave its texture as it is. True unless told otherwise.
  void SetDrawn(bool drawn) { drawn_ = drawn; }
  bool drawn() const { return drawn_; }

 private:
  std::map<std::uint32_t, UiTexture> textures_;
  std::map<std::uint32_t, int> assetUses_;  // pictures LoadAsset handed out, by id
  std::uint32_t nextId_ = 1;
  std::uint64_t generation_ = 0;
  bool drawn_ = true;
};

}  // namespace wc::ui
