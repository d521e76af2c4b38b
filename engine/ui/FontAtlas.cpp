/*
 * Rasterises glyphs with FreeType on demand and packs them into shared coverage textures. GetGlyph
 * tries its cache, then finds the face, selects the size, renders, and asks Pack for room. It
 * copies the pixels into the page and marks it dirty until FlushPages touches the texture. Clear
 * drops pages and glyphs together, because a cached glyph refers to its page's texture; loaded
 * faces stay.
 */
#include "engine/ui/FontAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/ui/UiTextureRegistry.h"

namespace wc::ui {

namespace {
constexpr const char* kDefaultFont = "DejaVuSans";
constexpr const char* kSystemFontDir = "/usr/share/fonts/truetype/dejavu";
constexpr int kMaxPages = 8;
// An empty pixel right of and below a glyph keeps filtered sampling from picking up its neighbour.
constexpr int kPadding = 1;

// The name becomes part of a file path, so dots and separators are refused, and FindFace uses the
// default font instead. The cast is needed because isalnum is undefined for negative char values.
bool SafeFontName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
  });
}
}  // namespace

struct FontAtlas::Face {
  FT_Face face = nullptr;
  // Requested sizes are clamped to at least 1, so 0 matches none and the first Select sets the
  // size.
  int selectedSize = 0;
  bool failed = false;
};

FontAtlas::FontAtlas() = default;

FontAtlas::~FontAtlas() {
  // Faces go before the library, since FT_Done_FreeType also destroys the faces it still owns.
  for (auto& [name, f] : faces_) {
    if (f->face) FT_Done_Face(f->face);
  }
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// Falls back to the default font at most once: a failure of the default itself returns null, which
// ends the recursion.
FontAtlas::Face* FontAtlas::FindFace(const std::string& requested) {
  std::string font = SafeFontName(requested) ? requested : kDefaultFont;
  auto it = faces_.find(font);
  if (it != faces_.end()) {
    if (!it->second->failed) return it->second.get();
    return font == kDefaultFont ? nullptr : FindFace(kDefaultFont);
  }
  if (!library_) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
      Log::Error("ui: FreeType could not start; text is not drawn");
      faces_[font] = std::make_unique<Face>(Face{nullptr, 0, true});
      return nullptr;
    }
    library_ = lib;
  }
  auto face = std::make_unique<Face>();
  std::filesystem::path candidates[] = {Assets::Path("fonts") / (font + ".ttf"),
                                        std::filesystem::path(kSystemFontDir) / (font + ".ttf")};
  for (auto& path : candidates) {
    std::error_code ec;
    // With an error code, a file system error counts as a missing file instead of throwing.
    if (!std::filesystem::exists(path, ec)) continue;
    if (FT_New_Face(static_cast<FT_Library>(library_), path.string().c_str(), 0, &face->face) == 0) break;
    // A file that exists but does not load is passed over, and the next folder is tried.
    face->face = nullptr;
  }
  // Taken before the move below; the map owns the face from then on, and its address does not
  // change.
  Face* raw = face.get();
  if (!face->face) {
    face->failed = true;
    Log::Error("ui: font \"" + font + "\" not found in " + (Assets::Path("fonts")).string() + " or " + kSystemFontDir);
  }
  faces_[font] = std::move(face);
  if (raw->failed) return font == kDefaultFont ? nullptr : FindFace(kDefaultFont);
  return raw;
}

bool FontAtlas::Select(Face& face, int pixelSize) {
  // The size is state held by the face and shared by its users, so it has to be selected before
  // metrics, kerning or glyphs are read.
  if (face.selectedSize == pixelSize) return true;
  if (FT_Set_Pixel_Sizes(face.face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
  face.selectedSize = pixelSize;
  return true;
}

bool FontAtlas::GetMetrics(const std::string& font, int pixelSize, FontMetrics& out) {
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  Face* face = FindFace(font);
  if (!face || !Select(*face, pixelSize)) return false;
  const FT_Size_Metrics& m = face->face->size->metrics;
  // FreeType gives these in 64ths of a pixel: 1216 is 19 pixels.
  out.ascender = static_cast<float>(m.ascender) / 64.0f;
  out.descender = static_cast<float>(m.descender) / 64.0f;
  out.lineHeight = static_cast<float>(m.height) / 64.0f;
  return true;
}

float FontAtlas::Kerning(const std::string& font, int pixelSize, char32_t left, char32_t right) {
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  Face* face = FindFace(font);
  if (!face || !FT_HAS_KERNING(face->face) || !Select(*face, pixelSize)) return 0;
  FT_Vector k{};
  FT_UInt a = FT_Get_Char_Index(face->face, left), b = FT_Get_Char_Index(face->face, right);
  if (FT_Get_Kerning(face->face, a, b, FT_KERNING_DEFAULT, &k) != 0) return 0;
  return static_cast<float>(k.x) / 64.0f;
}

// Fills a page in rows, or shelves, as tall as their tallest glyph. On a page 256 wide with shelfX
// at 250, a 10 x 12 glyph needs 11 more columns; 261 is too far, so it opens a new shelf at x = 0,
// leaving shelfX at 11 and shelfHeight at 13.
bool FontAtlas::Pack(int w, int h, int& x, int& y, Page*& page) {
  if (w + kPadding > kPageSize || h + kPadding > kPageSize) return false;
  auto tryPage = [&](Page& p) {
    if (w + kPadding > p.side || h + kPadding > p.side) return false;
    if (p.shelfX + w + kPadding > p.side) {
      p.shelfY += p.shelfHeight;
      p.shelfX = 0;
      p.shelfHeight = 0;
    }
    if (p.shelfY + h + kPadding > p.side) return false;
    x = p.shelfX;
    y = p.shelfY;
    p.shelfX += w + kPadding;
    p.shelfHeight = std::max(p.shelfHeight, h + kPadding);
    page = &p;
    return true;
  };
  // Just the last page is tried; gaps left on earlier pages are not filled later.
  if (!pages_.empty() && tryPage(pages_.back())) return true;
  if (static_cast<int>(pages_.size()) >= kMaxPages) {
    // Every page is full: start over; glyphs still in use are rasterised again as they are asked for.
    Log::Warning("ui: glyph atlas full; rebuilding it");
    Clear();
  }
  Page p;
  const bool fitsFirst = w + kPadding <= kFirstPageSize && h + kPadding <= kFirstPageSize;
  // The smaller size is for a first page whose glyph fits it. After Clear the list is empty, so
  // the atlas starts small again.
  p.side = pages_.empty() && fitsFirst ? kFirstPageSize : kPageSize;
  // Coverage only: the renderer draws it as white with that alpha.
  std::vector<std::uint8_t> blank(static_cast<std::size_t>(p.side) * p.side, 0);
  p.texture = Context::Current().Get<UiTextureRegistry>().Create("font-atlas", p.side, p.side, std::move(blank),
                                                                 UiPixelFormat::Coverage8);
  if (!p.texture) return false;
  pages_.push_back(std::move(p));
  // Packs into the stored page, not p, which has been moved from. The page pointer given out holds
  // until pages_ next changes.
  return tryPage(pages_.back());
}

// The returned pointer lasts until the next Clear, which a later call can bring about when the
// pages are full. Null means no usable face or size and is not cached.
const Glyph* FontAtlas::GetGlyph(const std::string& font, int pixelSize, char32_t codepoint) {
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  // The key holds the requested name, so two unknown fonts that fall back to the default each
  // cache their own glyphs.
  auto key = std::make_tuple(font, pixelSize, codepoint);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  Face* face = FindFace(font);
  if (!face || !Select(*face, pixelSize)) return nullptr;
  Glyph g;
  FT_UInt index = FT_Get_Char_Index(face->face, codepoint);
  // A character the font lacks shows as the replacement character; if that is lacking too, index 0
  // draws the font's own missing-glyph shape.
  if (index == 0) index = FT_Get_Char_Index(face->face, U'\uFFFD');
  if (FT_Load_Glyph(face->face, index, FT_LOAD_RENDER) != 0) {
    glyphs_[key] = g;  // remember the failure: nothing drawn, no advance
    return &glyphs_[key];
  }
  FT_GlyphSlot slot = face->face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  g.valid = true;
  g.advance = static_cast<float>(slot->advance.x) / 64.0f;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.width = static_cast<int>(bm.width);
  g.height = static_cast<int>(bm.rows);
  // A space has no bitmap and takes the else branch, but keeps its advance.
  if (g.width > 0 && g.height > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
    int x = 0, y = 0;
    Page* page = nullptr;
    std::uint8_t* pixels = nullptr;
    if (Pack(g.width, g.height, x, y, page) &&
        (pixels = Context::Current().Get<UiTextureRegistry>().PixelsToEdit(page->texture))) {
      for (int row = 0; row < g.height; ++row) {
        // Bitmap rows are pitch bytes apart, which may be more than the width, while page rows are
        // exactly side bytes apart.
        const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
        for (int col = 0; col < g.width; ++col) {
          std::size_t o = static_cast<std::size_t>(y + row) * page->side + static_cast<std::size_t>(x + col);
          pixels[o] = src[col];
        }
      }
      page->dirty = true;
      g.texture = page->texture;
      const auto side = static_cast<float>(page->side);
      g.u0 = static_cast<float>(x) / side;
      g.v0 = static_cast<float>(y) / side;
      g.u1 = static_cast<float>(x + g.width) / side;
      g.v1 = static_cast<float>(y + g.height) / side;
    } else {
      // With no room or no pixels the glyph is cached without an image, and its advance still
      // keeps the text spaced.
      g.width = g.height = 0;
    }
  } else {
    g.width = g.height = 0;
  }
  // Stored after Pack, which may call Clear; an entry made earlier would be wiped with the rest.
  return &(glyphs_[key] = g);
}

void FontAtlas::FlushPages() {
  // However many glyphs a page gained since the last flush, its texture is touched once.
  for (Page& p : pages_) {
    if (!p.dirty) continue;
    Context::Current().Get<UiTextureRegistry>().Touch(p.texture);
    p.dirty = false;
  }
}

void FontAtlas::Clear() {
  for (Page& p : pages_) Context::Current().Get<UiTextureRegistry>().Remove(p.texture);
  pages_.clear();
  glyphs_.clear();
  // Marks glyph pointers and texture coordinates from before this point as stale.
  ++generation_;
}

}  // namespace wc::ui
