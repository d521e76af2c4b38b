/*
 * Picks one promoted game at random on waking and routes its clip through a texture that this
 * object creates and owns. The player draws into the texture and the raw image shows it, both by
 * the id in renderTexture_, where 0 means none. Awake stores the choice in index, which OpenURL
 * later uses to find the store page, and OnDestroy undoes the links before it removes the texture.
 */
#include "game/settings/OurGamesVideoClip.h"

#include <string>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/ui/UiTextureRegistry.h"
#include "sdk/links/LinkOpener.h"

namespace wc {

void OurGamesVideoClip::Fields(FieldTable<OurGamesVideoClip>& t) {
  t.Field("_videoPlayer", &OurGamesVideoClip::_videoPlayer);
  t.Field("_ourGameDatas", &OurGamesVideoClip::_ourGameDatas);
  t.Field("_rawImageForVideo", &OurGamesVideoClip::_rawImageForVideo);
  t.Field("_appName", &OurGamesVideoClip::_appName);
}

std::uint32_t OurGamesVideoClip::CreateRenderTexture(int width, int height) {
  if (width <= 0 || height <= 0 || width > ui::UiTextureRegistry::kMaxSide || height > ui::UiTextureRegistry::kMaxSide)
    return 0;
  // Four bytes per pixel, widened to size_t before multiplying so the product cannot overflow an
  // int. Every fourth byte is then set to 255 for opaque black: a 2 by 1 picture has 8 bytes, and
  // bytes 3 and 7 are set.
  std::vector<std::uint8_t> black(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  for (std::size_t i = 3; i < black.size(); i += 4) black[i] = 255;
  return Context::Current().Get<ui::UiTextureRegistry>().Create("promo video " + gameObject().name, width, height, std::move(black));
}

void OurGamesVideoClip::Awake() {
  const std::string where = "OurGamesVideoClip on \"" + gameObject().name + "\"";
  if (!_videoPlayer) {
    Log::Error(where + " has no video player");
    return;
  }
  _videoPlayer->SetTargetTexture(0);

  // The initial clip fixes the picture size; without one that opens, the chosen clip's own size serves.
  const int width = _videoPlayer->width();
  // Both sizes must be read before SetClip below replaces the initial clip.
  const int height = _videoPlayer->height();
  renderTexture_ = CreateRenderTexture(width, height);

  if (_ourGameDatas.empty()) {
    Log::Error(where + " has no promoted games to show");
  } else {
    // The result is used directly as an index, so the upper bound has to be exclusive. With an
    // empty list index keeps its value, and the range check in OpenURL refuses it.
    index = Random::Range(0, static_cast<int>(_ourGameDatas.size()));
    const OurGameVideoDataSet& chosen = _ourGameDatas[static_cast<std::size_t>(index)];
    _videoPlayer->SetClip(chosen.Clip);
    if (_appName) _appName->SetText(chosen.AppName);
  }

  // Second attempt, now with the size the player reports after SetClip. If this fails too, neither
  // the image nor the player is given a texture.
  if (renderTexture_ == 0) {
    renderTexture_ = CreateRenderTexture(_videoPlayer->width(), _videoPlayer->height());
    if (renderTexture_ == 0) {
      Log::Error(where + ": no clip opens, so there is no picture to show");
      return;
    }
    Log::Warning(where + ": the video player's own clip does not open; the picture takes the chosen clip's size");
  }
  if (_rawImageForVideo) {
    _rawImageForVideo->SetTexture({ui::UiTextureSource::Registry, renderTexture_});
  } else {
    Log::Error(where + " has no raw image to show the video");
  }
  _videoPlayer->SetTargetTexture(renderTexture_);
}

void OurGamesVideoClip::OnDestroy() {
  if (renderTexture_ == 0) return;
  // Player and image let go of the id first, so neither refers to a removed texture. Clearing the
  // id afterwards makes a repeated call return at once.
  if (_videoPlayer) _videoPlayer->SetTargetTexture(0);
  if (_rawImageForVideo) _rawImageForVideo->SetTexture({});
  Context::Current().Get<ui::UiTextureRegistry>().Remove(renderTexture_);
  renderTexture_ = 0;
}

void OurGamesVideoClip::OpenURL() {
  if (index < 0 || static_cast<std::size_t>(index) >= _ourGameDatas.size()) {
    Log::Error("OurGamesVideoClip on \"" + gameObject().name + "\" has no promoted game to open");
    return;
  }
  Context::Current().Get<links::LinkOpener>().OpenURL(_ourGameDatas[static_cast<std::size_t>(index)].URL());
}

}  // namespace wc
