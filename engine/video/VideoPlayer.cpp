#include "engine/video/VideoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/UiTextureRegistry.h"
#include "engine/video/VideoDecoder.h"

namespace wc {
namespace {

// Pictures decoded in one Advance at most; a long stall catches up over the next frames instead of at once.
constexpr int kMaxDecodesPerAdvance = 240;
constexpr double kTimeEpsilon = 1e-6;
constexpr int kSoundRate = 44100;
constexpr int kSoundChannels = 2;
// Pictures ending this much before the container's stated length mean the file was cut short.
constexpr double kShortfallSeconds = 0.5;

std::string FormatSeconds(double s) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f s", s);
  return text;
}

bool IsPlainRelativeName(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos || name.find('\\') != std::string::npos) return false;
  std::filesystem::path p(name);
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  return std::none_of(p.begin(), p.end(), [](const auto& part) { return part == ".."; });
}

}  // namespace

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::Fields(FieldTable<VideoPlayer>& t) {
  t.Setter<std::string>("clip", [](VideoPlayer& v, std::string name) { v.SetClip(std::move(name)); });
  t.Setter<bool>("loop", [](VideoPlayer& v, bool on) { v.SetLoop(on); });
  t.Field("playOnAwake", &VideoPlayer::playOnAwake);
  t.Setter<bool>("playAudio", [](VideoPlayer& v, bool on) { v.SetPlayAudio(on); });
  t.Setter<float>("volume", [](VideoPlayer& v, float volume) { v.SetVolume(volume); });
}

std::string VideoPlayer::Where() const { return "VideoPlayer on \"" + gameObject().name + "\""; }

void VideoPlayer::Fail(const std::string& what) {
  Log::Error(Where() + ": " + what);
  StopSound();
  playing_ = false;
  paused_ = false;
}

// ------------------------------------------------------------------ clip

void VideoPlayer::SetClip(std::string assetName) {
  if (assetName == clipName_ && openTried_) return;
  const bool wasPlaying = playing_;
  Close();
  clipName_ = std::move(assetName);
  if (IsAwake()) EnsureOpen();
  if (wasPlaying) Play();
}

void VideoPlayer::Close() {
  StopSound();
  // The last picture outlives its decoder (another clip is about to open).
  ConvertPicture();
  decoder_.reset();
  sound_.reset();
  soundTried_ = false;
  openTried_ = false;
  aheadReady_ = false;
  needsRewind_ = false;
  atEnd_ = false;
  damaged_ = false;
  playing_ = false;
  paused_ = false;
  warnedNoClip_ = false;
  time_ = 0;
  clipLength_ = 0;
  frame_ = -1;
  loopCount_ = 0;
}

bool VideoPlayer::EnsureOpen() {
  if (decoder_) return true;
  if (openTried_) return false;
  openTried_ = true;
  if (clipName_.empty()) return false;
  if (!IsPlainRelativeName(clipName_)) {
    Log::Error(Where() + ": cannot open video clip \"" + clipName_ + "\": not a path inside the asset folder");
    return false;
  }
  auto decoder = std::make_unique<VideoDecoder>();
  std::string error;
  if (!decoder->Open(Assets::Path(clipName_), error)) {
    Log::Error(Where() + ": cannot open video clip \"" + clipName_ + "\": " + error);
    return false;
  }
  decoder_ = std::move(decoder);
  clipLength_ = decoder_->duration();
  return true;
}

bool VideoPlayer::isPrepared() { return EnsureOpen(); }
int VideoPlayer::width() { return EnsureOpen() ? decoder_->width() : 0; }
int VideoPlayer::height() { return EnsureOpen() ? decoder_->height() : 0; }
double VideoPlayer::frameRate() { return EnsureOpen() ? decoder_->frameRate() : 0; }
double VideoPlayer::length() { return EnsureOpen() ? clipLength_ : 0; }

// ------------------------------------------------------------------ sound

void VideoPlayer::SetPlayAudio(bool play) {
  playAudio_ = play;
  if (!play) {
    StopSound();
  } else if (isPlaying() && voice_ == 0) {
    StartSound();
  }
}

void VideoPlayer::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  Context::Current().Get<AudioSystem>().SetVolume(voice_, volume_);
}

bool VideoPlayer::PrepareSound() {
  const bool heard = Context::Current().Get<AudioSystem>().mayHaveDevice();
  // A sound measured while there was no device is decoded once there is one (the sound restarted with one).
  if (sound_ && sound_->unheard() && heard) {
    sound_.reset();
    soundTried_ = false;
  }
  if (sound_) return true;
  if (soundTried_ || !decoder_ || !decoder_->hasSound()) return false;
  soundTried_ = true;
  std::string error;
  if (heard) {
    std::vector<std::int16_t> samples;
    if (decoder_->DecodeSound(kSoundRate, kSoundChannels, samples, error)) {
      sound_ = AudioClip::FromPcm(clipName_, std::move(samples), kSoundRate, kSoundChannels, error);
    }
  } else {
    // Nobody will hear it: its length plays on the clock as the decoded sound would.
    std::size_t frames = 0;
    if (decoder_->MeasureSound(kSoundRate, kSoundChannels, frames, error)) {
      sound_ = AudioClip::Unheard(clipName_, frames, kSoundRate, kSoundChannels, error);
    }
  }
  if (!sound_) Log::Warning(Where() + ": the sound of \"" + clipName_ + "\" cannot be played: " + error);
  return sound_ != nullptr;
}

void VideoPlayer::StartSound() {
  StopSound();
  if (!playAudio_ || !PrepareSound()) return;
  voice_ = Context::Current().Get<AudioSystem>().Play(sound_, false, volume_);
}

void VideoPlayer::StopSound() {
  if (voice_ != 0) Context::Current().Get<AudioSystem>().Stop(voice_);
  voice_ = 0;
}

bool VideoPlayer::isAudioPlaying() const { return voice_ != 0 && Context::Current().Get<AudioSystem>().IsPlaying(voice_); }

// ------------------------------------------------------------------ transport

void VideoPlayer::Play() {
  if (!isActiveAndEnabled()) {
    Log::Warning(Where() + ": cannot play a disabled video player");
    return;
  }
  if (!EnsureOpen()) {
    if (!warnedNoClip_) {
      Log::Warning(Where() + " has no clip to play" + (clipName_.empty() ? "" : " (\"" + clipName_ + "\" did not open)"));
    }
    warnedNoClip_ = true;
    return;
  }
  if (playing_ && paused_) {
    paused_ = false;
    Context::Current().Get<AudioSystem>().SetVoicePaused(voice_, false);
    return;
  }
  if (playing_) return;
  if (needsRewind_) {
    std::string error;
    if (!decoder_->Rewind(error)) {
      Fail("cannot restart \"" + clipName_ + "\": " + error);
      return;
    }
    needsRewind_ = false;
    aheadReady_ = false;
    atEnd_ = false;
    damaged_ = false;
  }
  playing_ = true;
  paused_ = false;
  time_ = 0;
  frame_ = -1;
  StartSound();
  // The first picture shows at once, not a frame later.
  Advance(0);
}

void VideoPlayer::Pause() {
  if (!playing_ || paused_) return;
  paused_ = true;
  Context::Current().Get<AudioSystem>().SetVoicePaused(voice_, true);
}

void VideoPlayer::Stop() {
  StopSound();
  if (playing_ || frame_ >= 0) needsRewind_ = true;
  playing_ = false;
  paused_ = false;
  time_ = 0;
  frame_ = -1;
}

void VideoPlayer::Awake() {
  EnsureOpen();
  if (playOnAwake) Play();
}

void VideoPlayer::Update() {
  if (isPlaying()) Advance(Time::deltaTime());
}

void VideoPlayer::OnDisable() { Stop(); }
void VideoPlayer::OnDestroy() {
  // Nobody looks at a destroyed player's picture.
  pictureStale_ = false;
  Close();
}

// ------------------------------------------------------------------ decoding

void VideoPlayer::Advance(double seconds) {
  if (!isPlaying() || !decoder_) return;
  time_ += std::max(0.0, seconds);
  if (PresentDue()) WritePicture();
}

// Shows every picture whose time has come, looping as often as the clock asks. True when a new one shows.
bool VideoPlayer::PresentDue() {
  bool changed = false;
  for (int step = 0; step < kMaxDecodesPerAdvance && isPlaying(); ++step) {
    if (!aheadReady_ && !atEnd_) {
      std::string error;
      aheadReady_ = decoder_->DecodeNext(error);
      if (!aheadReady_) {
        if (frame_ < 0) {
          // A stream that breaks before its first picture is as damaged as one that breaks later.
          Fail("\"" + clipName_ + (error.empty() ? "\" holds no picture that decodes"
                                                 : "\" is damaged, no picture decodes: " + error));
          return changed;
        }
        if (!error.empty()) {
          Log::Error(Where() + ": \"" + clipName_ + "\" is damaged, playback stops after frame " +
                     std::to_string(frame_) + ": " + error);
          damaged_ = true;
        }
        atEnd_ = true;
        // The container's length, unless it disagrees with the pictures: then the last picture's time
        // plus one frame. Pictures that stop well short of the stated length mean a file cut short.
        const double fps = decoder_->frameRate();
        const double lastEnd = decoder_->shownTime() + (fps > 0 ? 1.0 / fps : 0.0);
        if (!damaged_ && clipLength_ > 0 && lastEnd < clipLength_ - kShortfallSeconds) {
          Log::Error(Where() + ": \"" + clipName_ + "\" is damaged, playback stops after frame " +
                     std::to_string(frame_) + ": its pictures end at " + FormatSeconds(lastEnd) + " of its " +
                     FormatSeconds(clipLength_));
          damaged_ = true;
        }
        if (clipLength_ <= 0 || std::abs(clipLength_ - lastEnd) > kShortfallSeconds) clipLength_ = lastEnd;
      }
    }
    if (atEnd_) {
      // The last picture stays up until the clip's length has passed.
      if (time_ + kTimeEpsilon < clipLength_ || !ReachEnd()) break;
      continue;
    }
    if (decoder_->aheadTime() > time_ + kTimeEpsilon) break;
    decoder_->PresentAhead();
    aheadReady_ = false;
    ++frame_;
    changed = true;
  }
  return changed;
}

// The clip's length has passed: loop back or stop. False when playback stops here.
bool VideoPlayer::ReachEnd() {
  if (!loop_ || damaged_) {
    playing_ = false;
    time_ = clipLength_;
    needsRewind_ = true;
    StopSound();
    loopPointReached.Invoke(*this);
    return false;
  }
  std::string error;
  if (!decoder_->Rewind(error)) {
    Fail("cannot loop \"" + clipName_ + "\": " + error);
    return false;
  }
  atEnd_ = false;
  aheadReady_ = false;
  time_ -= clipLength_;
  // A clock jump over whole passes skips them instead of decoding them.
  if (time_ >= clipLength_) {
    const double skipped = std::floor(time_ / clipLength_);
    time_ -= skipped * clipLength_;
    loopCount_ += static_cast<int>(skipped);
  }
  time_ = std::max(0.0, time_);
  frame_ = -1;
  ++loopCount_;
  StartSound();  // restarting the sound with each pass keeps picture and sound together
  loopPointReached.Invoke(*this);
  return isPlaying();
}

void VideoPlayer::SetTargetTexture(std::uint32_t registryId) {
  targetTexture_ = registryId;
  warnedTarget_ = false;
  if (registryId != 0 && decoder_ && decoder_->hasShown()) WritePicture();
}

void VideoPlayer::WritePicture() {
  int w = decoder_->width();
  int h = decoder_->height();
  auto& registry = Context::Current().Get<ui::UiTextureRegistry>();
  const ui::UiTexture* target = targetTexture_ != 0 ? registry.Find(targetTexture_) : nullptr;
  if (targetTexture_ != 0 && !target) {
    if (!warnedTarget_) Log::Error(Where() + ": target texture " + std::to_string(targetTexture_) + " does not exist");
    warnedTarget_ = true;
  }
  if (target) {
    w = target->width;
    h = target->height;
  }
  if (const std::uint32_t external = decoder_->externalPicture()) {
    // The picture stays in the browser, which the renderer copies it from; the clip's own sound follows the
    // player's settings.
    decoder_->SetOwnSoundVolume(playAudio_ && !Context::Current().Get<AudioSystem>().muted() ? volume_ : 0.0f);
    ++picture_.version;
    if (target) registry.ShowExternal(targetTexture_, external);
    return;
  }
  if (w <= 0 || h <= 0 || w > VideoDecoder::kMaxSide || h > VideoDecoder::kMaxSide) {
    Fail("cannot convert a picture of \"" + clipName_ + "\": unsupported output size");
    return;
  }
  picture_.width = w;
  picture_.height = h;
  ++picture_.version;
  pictureStale_ = true;
  if (target && registry.drawn()) {
    ConvertPicture();
    registry.Update(targetTexture_, w, h, picture_.rgba);
  }
}

void VideoPlayer::ConvertPicture() const {
  if (!pictureStale_ || !decoder_) return;
  pictureStale_ = false;
  std::string error;
  // The size was checked when the picture showed, and the decoder keeps its shown picture until the next one:
  // this converts what an immediate conversion would have.
  if (!decoder_->ConvertShown(picture_.width, picture_.height, picture_.rgba, error)) {
    Log::Error(Where() + ": cannot convert a picture of \"" + clipName_ + "\": " + error);
  }
}

const VideoFrame& VideoPlayer::currentFrame() const {
  ConvertPicture();
  return picture_;
}

}  // namespace wc
