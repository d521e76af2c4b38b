/*
 * Turns a label's UTF-8 string into textured quads in local units. Populate is the entry: it
 * compares a key of the inputs with the last one and calls Build only on a difference, then
 * appends the cached quads to the caller's mesh. Build and PreferredSize share one path: PixelSize
 * picks the raster size, DecodeUtf8 gives code points and BreakLines measures and wraps them in
 * pixels, with results divided by pixels per unit at the end.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/ui/FontAtlas.h"

namespace wc::ui {

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the number of continuation bytes; -1 marks a byte that cannot
    // start a sequence. For E2 82 AC, extra is 2 and cp grows from 2 to 0x82 to 0x20AC.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
      if (extra != 0) {  // a stray continuation byte, or a sequence cut short
        out.push_back(U'\uFFFD');
        ++i;
        continue;
      }
    }
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((d & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (d & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // kMin rejects overlong forms, and the surrogate range is refused too. Only one byte is
    // skipped on failure, so decoding resumes at the next byte: C0 80 yields two U+FFFD, one for
    // the overlong pair and one for the stray 80.
    if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

namespace {

struct Line {
  std::u32string chars;
  float width = 0;  // pixels
};

// A glyph the atlas cannot supply counts as zero width, matching Build, which skips it without
// moving the pen.
float Advance(const std::string& font, int px, char32_t c) {
  const Glyph* g = Context::Current().Get<FontAtlas>().GetGlyph(font, px, c);
  return g ? g->advance : 0.0f;
}

float Measure(const std::string& font, int px, const std::u32string& s) {
  float w = 0;
  for (char32_t c : s) w += Advance(font, px, c);
  return w;
}

// Breaks at spaces so no line is wider than `maxWidth` pixels (a single long word stays whole); a negative
// width never wraps.
std::vector<Line> BreakLines(const std::string& font, int px, const std::u32string& text, float maxWidth) {
  std::vector<Line> lines;
  std::u32string para;
  auto flushParagraph = [&](const std::u32string& p) {
    if (maxWidth < 0) {
      lines.push_back({p, Measure(font, px, p)});
      return;
    }
    Line cur;
    std::size_t i = 0;
    // The `<=` lets an empty paragraph run once and still push one empty line. Blank lines
    // therefore keep their height, and callers can rely on lines.size() - 1 not wrapping below
    // zero.
    while (i <= p.size()) {
      std::size_t j = p.find(U' ', i);
      if (j == std::u32string::npos) j = p.size();
      std::u32string word = p.substr(i, j - i);
      float ww = Measure(font, px, word);
      float space = cur.chars.empty() ? 0 : Advance(font, px, U' ');
      // With maxWidth 100 and a space of 5, words of 60 and 30 share a line at 95; a following 20
      // would make 120, so it starts a new line at width 20. The space at the break is dropped.
      if (!cur.chars.empty() && cur.width + space + ww > maxWidth) {
        lines.push_back(cur);
        cur = {};
        space = 0;
      }
      if (!cur.chars.empty()) cur.chars.push_back(U' ');
      cur.chars += word;
      cur.width += space + ww;
      i = j + 1;
    }
    lines.push_back(cur);
  };
  for (char32_t c : text) {
    if (c == U'\n') {
      flushParagraph(para);
      para.clear();
    } else if (c != U'\r') {
      para.push_back(c);
    }
  }
  flushParagraph(para);
  return lines;
}

int PixelSize(float fontSize, float ppu) {
  float px = fontSize * ppu;
  // Written as a negated test so that NaN also gives 0, which callers take as "nothing to draw".
  // The clamp comes before rounding, keeping huge sizes within what lround and int can hold.
  if (!(px > 0)) return 0;
  return static_cast<int>(std::lround(std::min(px, static_cast<float>(FontAtlas::kMaxPixelSize))));
}

}  // namespace

void Text::Fields(FieldTable<Text>& t) {
  GraphicFields(t);
  t.Field("text", &Text::text_);
  t.Field("font", &Text::font);
  t.Field("fontSize", &Text::fontSize);
  t.Field("lineSpacing", &Text::lineSpacing);
  t.Field("alignment", &Text::alignment);
  t.Field("horizontalOverflow", &Text::horizontalOverflow);
  t.Field("outlineColor", &Text::outlineColor);
  t.Field("outlineWidth", &Text::outlineWidth);
}

Vector2 Text::PreferredSize(float ppu, float wrapWidth) {
  int px = PixelSize(fontSize, ppu);
  FontMetrics m;
  if (px == 0 || !Context::Current().Get<FontAtlas>().GetMetrics(font, px, m)) return {};
  auto lines = BreakLines(font, px, DecodeUtf8(text_), wrapWidth < 0 ? -1 : wrapWidth * ppu);
  float w = 0;
  for (auto& l : lines) w = std::max(w, l.width);
  // Line steps lie only between baselines, so the last line adds just its own extent: three lines
  // with step 20, ascender 15 and descender -4 give 2 * 20 + 19 = 59 pixels.
  float h = m.lineHeight * lineSpacing * static_cast<float>(lines.size() - 1) + (m.ascender - m.descender);
  return {w / ppu, h / ppu};
}

void Text::Populate(UiMesh& mesh, const Rect& rect, float ppu) {
  if (text_.empty() || !(ppu > 0)) return;
  CacheKey key{text_, font, fontSize, lineSpacing, outlineWidth, ppu, static_cast<int>(alignment),
               static_cast<int>(horizontalOverflow), drawColor(), outlineColor * tint, rect,
               Context::Current().Get<FontAtlas>().generation()};
  // cached_ tells a real entry from the default key. The mesh receives copies, so a caller may
  // move its quads to the screen without touching cache_. A new input that affects Build must also
  // join CacheKey, or stale quads will be drawn.
  if (!cached_ || !(key == cacheKey_)) {
    cache_.clear();
    Build(cache_, rect, ppu);
    // Building may have rebuilt a full atlas; key on the generation the quads refer to.
    key.atlasGeneration = Context::Current().Get<FontAtlas>().generation();
    cacheKey_ = std::move(key);
    cached_ = true;
  }
  mesh.quads.insert(mesh.quads.end(), cache_.begin(), cache_.end());
}

void Text::Build(std::vector<UiQuad>& out, const Rect& rect, float ppu) {
  UiMesh mesh;
  int px = PixelSize(fontSize, ppu);
  FontMetrics m;
  FontAtlas& atlas = Context::Current().Get<FontAtlas>();
  if (px == 0 || !atlas.GetMetrics(font, px, m)) return;
  // Glyphs are rasterised at the on-screen pixel size; geometry goes back to local units.
  float unit = 1.0f / ppu;
  float wrap = horizontalOverflow == HorizontalWrapMode::Wrap ? rect.width * ppu : -1;
  auto lines = BreakLines(font, px, DecodeUtf8(text_), wrap);
  float lineStep = m.lineHeight * lineSpacing * unit;
  float blockHeight = lineStep * static_cast<float>(lines.size() - 1) + (m.ascender - m.descender) * unit;
  // Relies on TextAnchor's order, three columns to a row: MiddleRight is 5, giving column 2 and
  // row 1.
  int col = static_cast<int>(alignment) % 3;
  int row = static_cast<int>(alignment) / 3;
  float top = row == 0 ? rect.yMax() : row == 1 ? rect.center().y + blockHeight * 0.5f : rect.yMin() + blockHeight;
  Color c = drawColor();
  Color oc = outlineColor * tint;
  // The outline fades along with the text.
  oc.a *= c.a;

  std::size_t firstQuad = mesh.quads.size();
  float baseline = top - m.ascender * unit;
  for (const Line& line : lines) {
    float lw = line.width * unit;
    float x = col == 0 ? rect.xMin() : col == 1 ? rect.center().x - lw * 0.5f : rect.xMax() - lw;
    // Snap the pen to whole pixels so glyphs stay crisp.
    x = std::round(x * ppu) * unit;
    // Only the drawn position is rounded; baseline keeps its fraction, so rounding errors do not
    // add up over many lines.
    float by = std::round(baseline * ppu) * unit;
    char32_t prev = 0;
    for (char32_t ch : line.chars) {
      if (prev) x += atlas.Kerning(font, px, prev, ch) * unit;
      prev = ch;
      const Glyph* gp = atlas.GetGlyph(font, px, ch);
      if (!gp) continue;
      Glyph g = *gp;
      // A glyph with no picture, such as a space, adds no quad but still advances the pen.
      if (g.texture && g.width > 0) {
        Rect r{x + static_cast<float>(g.left) * unit, by + static_cast<float>(g.top - g.height) * unit,
               static_cast<float>(g.width) * unit, static_cast<float>(g.height) * unit};
        mesh.AddRect(r, c, {UiTextureSource::Registry, g.texture}, {g.u0, g.v0, g.u1 - g.u0, g.v1 - g.v0});
      }
      x += g.advance * unit;
    }
    baseline -= lineStep;
  }
  if (outlineWidth > 0 && oc.a > 0) {
    // The outline copies go below the text: insert them ahead of its glyphs.
    std::vector<UiQuad> glyphs(mesh.quads.begin() + static_cast<std::ptrdiff_t>(firstQuad), mesh.quads.end());
    mesh.quads.resize(firstQuad);
    static constexpr float kOffsets[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (auto& o : kOffsets) {
      for (UiQuad q : glyphs) {
        for (UiVertex& v : q.v) {
          // Each copy shifts diagonally by outlineWidth on both axes. Three glyphs become twelve
          // outline quads followed by the three originals.
          v.position += Vector2{o[0], o[1]} * outlineWidth;
          v.color = oc;
        }
        mesh.quads.push_back(q);
      }
    }
    mesh.quads.insert(mesh.quads.end(), glyphs.begin(), glyphs.end());
  }
  out = std::move(mesh.quads);
}

}  // namespace wc::ui
