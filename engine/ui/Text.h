#pragma once
// A text label: UTF-8 text in a font and size (canvas units), aligned in its rectangle, wrapped at word
// boundaries when it is wider than the rectangle, with an optional outline for busy backgrounds.
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Graphic.h"

namespace wc::ui {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
enum class HorizontalWrapMode { Wrap, Overflow };

class Text : public Graphic {
 public:
  static void Fields(FieldTable<Text>& t);

  const std::string& text() const { return text_; }
  void SetText(std::string value) { text_ = std::move(value); }

  std::string font = "DejaVuSans";
  float fontSize = 14;
  float lineSpacing = 1.0f;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  // Drawn as four offset copies below the text, as thick as outlineWidth (canvas units); 0 = none.
  Color outlineColor{0, 0, 0, 0.5f};
  float outlineWidth = 0;

  void Populate(UiMesh& mesh, const Rect& rect, float pixelsPerUnit) override;

  // Width and height the text takes at `pixelsPerUnit`, for layout code and tests.
  Vector2 PreferredSize(float pixelsPerUnit, float wrapWidth = -1);

 private:
  struct CacheKey {
    std::string text, font;
    float fontSize = 0, lineSpacing = 0, outlineWidth = 0, ppu = 0;
    int alignment = 0, overflow = 0;
    Color color, outlineColor;
    Rect rect;
    std::uint64_t atlasGeneration = 0;
    bool operator==(const CacheKey&) const = default;
  };
  void Build(std::vector<UiQuad>& out, const Rect& rect, float pixelsPerUnit);
  std::string text_;
  // Text rarely changes between frames: keep the last geometry while nothing it depends on has changed.
  CacheKey cacheKey_;
  std::vector<UiQuad> cache_;
  bool cached_ = false;
};

// Unicode code points of UTF-8 text; invalid bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace wc::ui

namespace wc {
template <>
struct EnumNames<ui::TextAnchor> {
  static constexpr std::pair<const char*, ui::TextAnchor> values[] = {
      {"UpperLeft", ui::TextAnchor::UpperLeft},     {"UpperCenter", ui::TextAnchor::UpperCenter},
      {"UpperRight", ui::TextAnchor::UpperRight},   {"MiddleLeft", ui::TextAnchor::MiddleLeft},
      {"MiddleCenter", ui::TextAnchor::MiddleCenter}, {"MiddleRight", ui::TextAnchor::MiddleRight},
      {"LowerLeft", ui::TextAnchor::LowerLeft},     {"LowerCenter", ui::TextAnchor::LowerCenter},
      {"LowerRight", ui::TextAnchor::LowerRight}};
};
template <>
struct EnumNames<ui::HorizontalWrapMode> {
  static constexpr std::pair<const char*, ui::HorizontalWrapMode> values[] = {
      {"Wrap", ui::HorizontalWrapMode::Wrap}, {"Overflow", ui::HorizontalWrapMode::Overflow}};
};
}  // namespace wc
