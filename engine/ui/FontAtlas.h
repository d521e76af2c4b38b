#pragma once
// Glyphs rasterised with FreeType into shared atlas textures (white, coverage in alpha) in the texture
// registry. A font is named by its file stem ("DejaVuSans", "DejaVuSans-Bold"), looked up in the asset
// folder's fonts/ and then in the system's DejaVu folder.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Context.h"

namespace wc::ui {

struct Glyph {
  bool valid = false;
  std::uint32_t texture = 0;  // registry id of the atlas page; 0 for blank glyphs (space)
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  int width = 0, height = 0;   // bitmap size, pixels
  int left = 0, top = 0;       // bitmap offset from the pen position (top is up from the baseline)
  float advance = 0;           // pixels
};

struct FontMetrics {
  float ascender = 0, descender = 0, lineHeight = 0;  // pixels, descender negative
};

class FontAtlas {
 public:
  // One per context, made the first time it is asked for.
  using CreatedOnFirstUse = void;
  FontAtlas();  // out of line: Face is complete only in the .cpp
  ~FontAtlas();

  // A page holds a few hundred glyphs of the game's text sizes (and any one of the largest); each new glyph
  // sends its page to the renderer again, so pages stay small. The first page is smaller still: a screen's
  // few texts fit, and the first frame makes and uploads it.
  static constexpr int kPageSize = 512;
  static constexpr int kFirstPageSize = 256;
  static constexpr int kMaxPixelSize = 256;

  // Null when no font of that name (nor the default) can be loaded; the failure is logged once.
  // `pixelSize` is clamped to 1..kMaxPixelSize.
  const Glyph* GetGlyph(const std::string& font, int pixelSize, char32_t codepoint);
  bool GetMetrics(const std::string& font, int pixelSize, FontMetrics& out);
  float Kerning(const std::string& font, int pixelSize, char32_t left, char32_t right);
  // Drops every glyph and atlas page (they are made again on demand).
  void Clear();
  std::size_t PageCount() const { return pages_.size(); }
  // Bumps whenever glyphs are dropped, so cached text geometry knows to rebuild.
  std::uint64_t generation() const { return generation_; }

 private:
  struct Face;
  struct Page {
    std::uint32_t texture = 0;
    int side = 0;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    bool dirty = false;  // the coverage lives in the registry's texture, written there glyph by glyph
  };
  Face* FindFace(const std::string& font);
  bool Select(Face& face, int pixelSize);
  bool Pack(int w, int h, int& x, int& y, Page*& page);
  void FlushPages();

  void* library_ = nullptr;  // FT_Library
  std::map<std::string, std::unique_ptr<Face>> faces_;
  std::map<std::tuple<std::string, int, char32_t>, Glyph> glyphs_;
  std::vector<Page> pages_;
  std::uint64_t generation_ = 0;
  friend class TextLayout;
 public:
  // Uploads pages changed since the last call into the texture registry; the UI calls it once per frame.
  void Commit() { FlushPages(); }
};

}  // namespace wc::ui
