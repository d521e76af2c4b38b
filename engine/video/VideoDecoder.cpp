/*
 * Forwards calls to a codec backend that a separately loaded module creates at the first Open.
 * Until then backend_ is null, so the getters answer 0 or false and the calls that need a file
 * fail. The module's create function is looked up once and shared, while each decoder owns its
 * backend.
 */
#include "engine/video/VideoDecoder.h"

#include "engine/core/PluginLibrary.h"

namespace wc {
namespace {

struct BackendFactory {
  CreateVideoDecoderFn create = nullptr;
  std::string error;
};

// A failed lookup is kept as well: create stays null, the module is not tried again, and later
// Opens report the same stored error.
const BackendFactory& LoadFactory() {
  // Never destroyed, like the module itself.
  static const BackendFactory* factory = [] {
    auto* made = new BackendFactory;
    made->create =
        PluginLibrary::LoadFunction<CreateVideoDecoderFn>(kVideoDecoderModule, kCreateVideoDecoderSymbol, made->error);
    return made;
  }();
  return *factory;
}

}  // namespace

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::Open(const std::filesystem::path& path, std::string& error) {
  // The backend survives a failed Open, so another Open on this decoder reuses it.
  if (!backend_) {
    const BackendFactory& factory = LoadFactory();
    if (!factory.create) {
      error = "no video decoder: " + factory.error;
      return false;
    }
    backend_.reset(factory.create());
  }
  return backend_->Open(path, error);
}

bool VideoDecoder::isOpen() const { return backend_ && backend_->isOpen(); }
int VideoDecoder::width() const { return backend_ ? backend_->width() : 0; }
int VideoDecoder::height() const { return backend_ ? backend_->height() : 0; }
double VideoDecoder::frameRate() const { return backend_ ? backend_->frameRate() : 0; }
double VideoDecoder::duration() const { return backend_ ? backend_->duration() : 0; }
bool VideoDecoder::hasSound() const { return backend_ && backend_->hasSound(); }
double VideoDecoder::aheadTime() const { return backend_ ? backend_->aheadTime() : 0; }
void VideoDecoder::PresentAhead() {
  if (backend_) backend_->PresentAhead();
}
bool VideoDecoder::hasShown() const { return backend_ && backend_->hasShown(); }
double VideoDecoder::shownTime() const { return backend_ ? backend_->shownTime() : 0; }

bool VideoDecoder::DecodeNext(std::string& error) {
  // Leaves `error` untouched, which looks like the end of a stream: VideoPlayer tells damage from
  // the end by whether `error` is empty, so callers pass in an empty string.
  if (!backend_) return false;
  return backend_->DecodeNext(error);
}

bool VideoDecoder::ConvertShown(int width, int height, std::vector<std::uint8_t>& rgba, std::string& error) {
  if (!backend_) {
    error = "no frame decoded yet";
    return false;
  }
  return backend_->ConvertShown(width, height, rgba, error);
}

bool VideoDecoder::Rewind(std::string& error) {
  return backend_ && backend_->Rewind(error);
}

std::uint32_t VideoDecoder::externalPicture() const { return backend_ ? backend_->externalPicture() : 0; }
void VideoDecoder::SetOwnSoundVolume(float volume) {
  if (backend_) backend_->SetOwnSoundVolume(volume);
}

bool VideoDecoder::DecodeSound(int rate, int channels, std::vector<std::int16_t>& samples, std::string& error) {
  if (!backend_) {
    // Drops whatever the caller's buffer held, so a failure here leaves no old samples to be taken
    // for this track.
    samples.clear();
    error = "no file open";
    return false;
  }
  return backend_->DecodeSound(rate, channels, samples, error);
}

bool VideoDecoder::MeasureSound(int rate, int channels, std::size_t& frames, std::string& error) {
  // Set before the check so that the count is 0, not a leftover value, when no backend exists.
  frames = 0;
  if (!backend_) {
    error = "no file open";
    return false;
  }
  return backend_->MeasureSound(rate, channels, frames, error);
}

}  // namespace wc
