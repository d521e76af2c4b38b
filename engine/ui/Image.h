#pragma once
// An image: a coloured rectangle, optionally textured and optionally filled only partly (left to right,
// bottom to top, or as a clock hand sweeping around the centre).
#include <string>
#include <utility>

#include "engine/ui/Graphic.h"

namespace wc::ui {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Where a fill starts: Horizontal 0 left / 1 right; Vertical 0 bottom / 1 top; Radial360 0 bottom, 1 right,
// 2 top, 3 left.

class Image : public Graphic {
 public:
  static void Fields(FieldTable<Image>& t);

  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v);

  ~Image() override;

  UiTextureRef texture() const { return texture_; }
  void SetTexture(UiTextureRef t);
  // Loads an image file below the asset folder ("textures/coin.png"); on failure it logs and keeps showing
  // what it showed.
  // The image holds a use of the picture until it shows another texture or goes.
  bool SetTexturePath(const std::string& assetPath);
  const std::string& texturePath() const { return texturePath_; }

  void Populate(UiMesh& mesh, const Rect& rect, float pixelsPerUnit) override;

 private:
  void ReleaseAsset();

  float fillAmount_ = 1.0f;
  UiTextureRef texture_;
  std::string texturePath_;
  std::uint32_t asset_ = 0;  // the registry picture SetTexturePath took a use of
};

// An image that shows any texture (a registry texture or a renderer's render texture, such as a video
// frame) through a UV rectangle (Unity convention: origin bottom-left of the picture).
class RawImage : public Graphic {
 public:
  static void Fields(FieldTable<RawImage>& t);

  Rect uvRect{0, 0, 1, 1};
  UiTextureRef texture() const { return texture_; }
  void SetTexture(UiTextureRef t) { texture_ = t; }

  void Populate(UiMesh& mesh, const Rect& rect, float pixelsPerUnit) override;

 private:
  UiTextureRef texture_;
};

// The fill geometry on its own, for tests and other graphics: appends the part of `rect` an image with
// these fill settings covers.
void AppendFilledRect(UiMesh& mesh, const Rect& rect, Color c, UiTextureRef tex, FillMethod method, int origin,
                      bool clockwise, float amount);

}  // namespace wc::ui

namespace wc {
template <>
struct EnumNames<ui::ImageType> {
  static constexpr std::pair<const char*, ui::ImageType> values[] = {{"Simple", ui::ImageType::Simple},
                                                                      {"Filled", ui::ImageType::Filled}};
};
template <>
struct EnumNames<ui::FillMethod> {
  static constexpr std::pair<const char*, ui::FillMethod> values[] = {
      {"Horizontal", ui::FillMethod::Horizontal},
      {"Vertical", ui::FillMethod::Vertical},
      {"Radial360", ui::FillMethod::Radial360}};
};
}  // namespace wc
