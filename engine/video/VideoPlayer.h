#pragma once
// Plays a VP8/VP9 WebM clip on the game clock: decodes its frames to RGBA,
// loops or stops at the end, and plays the clip's sound through the audio module when asked to.
//
// Scene fields: "clip" (asset name such as "videos/kite_harbor.webm"), "loop" (default false),
// "playOnAwake" (default true), "playAudio" (default true), "volume" (0..1).
//
// Where the frames go: with a target texture set (an id of ui::UiTextureRegistry), every new frame is
// written into that texture at the texture's own size, scaled when the clip's size differs; a UI RawImage
// showing that texture shows the video. Without one, currentFrame() holds the frame at the clip's size.
// On the web the browser's video element decodes: its pictures go to the texture without passing through
// memory (UiTextureRegistry::ShowExternal), so currentFrame() only counts them there.
// A picture becomes RGBA only where it is looked at: in the target texture while something draws the
// registry's textures, and in currentFrame() when that is asked for. A run without a display still decodes
// every picture (a damaged stream stops at the same point) and keeps the same clock, loops and events, but
// converts none; nor does a clip's sound get decoded where no sound device will play it (its length still
// plays on the clock).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class AudioClip;
class VideoDecoder;

// One decoded picture: RGBA8, row 0 is the top row; version rises with every new picture.
struct VideoFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  std::uint64_t version = 0;
};

class VideoPlayer : public Behaviour {
 public:
  VideoPlayer();
  ~VideoPlayer() override;

  static void Fields(FieldTable<VideoPlayer>& t);

  bool playOnAwake = true;

  const std::string& clip() const { return clipName_; }
  // Switches to another clip from its start; a playing player goes on playing the new clip.
  void SetClip(std::string assetName);
  bool loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  bool playAudio() const { return playAudio_; }
  void SetPlayAudio(bool play);
  float volume() const { return volume_; }
  void SetVolume(float volume);

  void Play();
  void Pause();
  // Stops and goes back to the start; the last picture stays in the texture.
  void Stop();
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return playing_ && paused_; }
  // True once the clip opened; false for no clip or a clip that failed to open (the log says why).
  bool isPrepared();

  // The clip's frame size in pixels, 0 when there is no clip that opens. Opens the clip if needed, so it
  // answers before this player wakes.
  int width();
  int height();
  double frameRate();
  double length();

  double time() const { return time_; }       // seconds into the current pass of the clip
  std::int64_t frame() const { return frame_; }  // index of the picture shown in this pass, -1 before the first
  int loopCount() const { return loopCount_; }

  // The ui::UiTextureRegistry id frames are written to; 0 (the default) writes none.
  std::uint32_t targetTexture() const { return targetTexture_; }
  void SetTargetTexture(std::uint32_t registryId);
  // The picture last shown, at the target texture's size (the clip's own without one).
  const VideoFrame& currentFrame() const;

  bool isAudioPlaying() const;

  // Raised when the clip reaches its end, whether it then loops or stops.
  Event<VideoPlayer&> loopPointReached;

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Moves playback on by `seconds` (Update does this with the frame time).
  void Advance(double seconds);

 private:
  bool EnsureOpen();
  void Close();
  bool PrepareSound();
  void StartSound();
  void StopSound();
  bool PresentDue();
  bool ReachEnd();
  void WritePicture();
  // Converts the shown picture into picture_ if it was not yet (see currentFrame).
  void ConvertPicture() const;
  void Fail(const std::string& what);
  std::string Where() const;

  std::string clipName_;
  bool loop_ = false;
  bool playAudio_ = true;
  float volume_ = 1;

  std::unique_ptr<VideoDecoder> decoder_;
  bool openTried_ = false;
  bool aheadReady_ = false;
  bool needsRewind_ = false;
  bool atEnd_ = false;    // the decoder has no more pictures in this pass
  bool damaged_ = false;  // this pass ended on a decoding error: no looping over it
  bool playing_ = false;
  bool paused_ = false;
  bool warnedNoClip_ = false;
  bool warnedTarget_ = false;
  double time_ = 0;
  double clipLength_ = 0;
  std::int64_t frame_ = -1;
  int loopCount_ = 0;

  std::uint32_t targetTexture_ = 0;
  // Its size and version follow every shown picture; its pixels only once asked for (pictureStale_ until then).
  mutable VideoFrame picture_;
  mutable bool pictureStale_ = false;

  std::shared_ptr<AudioClip> sound_;
  bool soundTried_ = false;
  std::uint64_t voice_ = 0;
};

}  // namespace wc
