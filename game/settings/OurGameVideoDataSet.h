#pragma once
// One promoted game of the maker: its promotional clip, its name and its store pages. Scene files write it
// as ["videos/clip.webm", "App name", "https://android store page", "https://ios store page"].
#include <string>

#include "engine/scene_io/FieldCodec.h"

namespace wc {

struct OurGameVideoDataSet {
  std::string Clip;  // asset name of the clip, as the video player takes it
  std::string AppName;
  std::string URL_Android;
  std::string URL_iOS;

  // The store page a tap opens. Every build of this game opens the Android page.
  const std::string& URL() const { return URL_Android; }
};

template <>
struct FieldCodec<OurGameVideoDataSet> {
  static void Read(const FieldReader& r, OurGameVideoDataSet& out) {
    if (!r.IsArray() || r.ArraySize() != 4)
      throw FieldError("expected [\"clip\", \"app name\", \"Android store address\", \"iOS store address\"]");
    out.Clip = r.Element(0)->ReadString();
    out.AppName = r.Element(1)->ReadString();
    out.URL_Android = r.Element(2)->ReadString();
    out.URL_iOS = r.Element(3)->ReadString();
  }
};

}  // namespace wc
