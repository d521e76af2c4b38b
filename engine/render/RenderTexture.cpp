/*
 * Creates render textures and keeps a registry that finds the live ones by id. Create enters a
 * texture and the destructor removes it, while Find and All turn the weak entries into owning
 * pointers. gMutex guards the registry and the id counter, but not a texture's pixels.
 */
#include "engine/render/RenderTexture.h"

#include <map>
#include <mutex>

#include "engine/core/Log.h"

namespace wc {
namespace {
std::mutex gMutex;
// Weak pointers, so that being listed does not keep a texture alive.
std::map<std::uint32_t, std::weak_ptr<RenderTexture>>& Live() {
  static std::map<std::uint32_t, std::weak_ptr<RenderTexture>> live;
  return live;
}
std::uint32_t gNextId = 1;
}  // namespace

RenderTexture::RenderTexture(std::uint32_t id, int w, int h, int depth, std::string name)
    : id_(id), width_(w), height_(h), depthBits_(depth), name_(std::move(name)) {}

RenderTexture::~RenderTexture() {
  // gMutex is not recursive: dropping a texture's last owner while holding it would deadlock here.
  std::lock_guard lock(gMutex);
  Live().erase(id_);
}

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, int depthBits, std::string name) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    Log::Error("A render texture of " + std::to_string(width) + "x" + std::to_string(height) +
               " pixels cannot be made (each side must be 1 to " + std::to_string(kMaxSide) + ")");
    return nullptr;
  }
  if (depthBits != 0 && depthBits != 16 && depthBits != 24 && depthBits != 32) {
    Log::Error("A render texture depth buffer has 0, 16, 24 or 32 bits, not " + std::to_string(depthBits));
    return nullptr;
  }
  std::lock_guard lock(gMutex);
  std::shared_ptr<RenderTexture> t(new RenderTexture(gNextId++, width, height, depthBits, std::move(name)));
  Live()[t->id_] = t;
  return t;
}

std::shared_ptr<RenderTexture> RenderTexture::Find(std::uint32_t id) {
  std::lock_guard lock(gMutex);
  auto it = Live().find(id);
  // Gives null too when the last owner is gone but the destructor still waits for the lock.
  return it == Live().end() ? nullptr : it->second.lock();
}

std::vector<std::shared_ptr<RenderTexture>> RenderTexture::All() {
  std::lock_guard lock(gMutex);
  std::vector<std::shared_ptr<RenderTexture>> out;
  for (auto& [id, weak] : Live()) {
    if (auto t = weak.lock()) out.push_back(std::move(t));
  }
  return out;
}

bool RenderTexture::SetPixels(const std::vector<std::uint8_t>& rgba) {
  // A 2x2 texture takes exactly 16 bytes; a refused size leaves the old pixels and version.
  if (rgba.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4) return false;
  pixels_ = rgba;
  ++pixelsVersion_;
  return true;
}

}  // namespace wc
