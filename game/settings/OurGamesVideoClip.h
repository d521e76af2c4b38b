#pragma once
// A promotional video of one of the maker's other games, chosen at random each time the object wakes: the
// clip plays into a texture shown by a raw image, the game's name is shown beside it, and a tap opens its
// store page.
//
// The texture is sized once, from the clip the video player holds in the scene before the choice; every
// chosen clip is scaled into it.
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/scene_io/FieldTable.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"
#include "game/settings/OurGameVideoDataSet.h"

namespace wc {

class OurGamesVideoClip : public Behaviour {
 public:
  static void Fields(FieldTable<OurGamesVideoClip>& t);

  Ref<VideoPlayer> _videoPlayer;
  std::vector<OurGameVideoDataSet> _ourGameDatas;
  Ref<ui::RawImage> _rawImageForVideo;
  Ref<ui::Text> _appName;
  int index = 0;

  void Awake() override;
  void OnDestroy() override;

  // Called by the button on or next to the video.
  void OpenURL();

  // The UI texture the video is drawn into (0 when none could be made).
  std::uint32_t renderTexture() const { return renderTexture_; }

 private:
  std::uint32_t CreateRenderTexture(int width, int height);

  std::uint32_t renderTexture_ = 0;
};

}  // namespace wc
