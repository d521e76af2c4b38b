/*
 * Keeps pictures in memory under numeric ids and counts their changes, so that a reader can tell
 * what to copy again. Create and Update both check the byte count before storing pixels; LoadFile
 * decodes from disk and ends in Create, and LoadAsset adds sharing by path and a use count on top.
 * Writing through PixelsToEdit changes no counter until Touch is called.
 */
#include "engine/ui/UiTextureRegistry.h"

#include <stb_image.h>

#include <filesystem>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace wc::ui {

namespace {
// The byte count must match exactly: 2x3 needs 24 bytes as Rgba8 but 6 as Coverage8. The sides are
// bounded first, so the product stays at or below 8192 * 8192 * 4 and cannot overflow.
bool SizeOk(int width, int height, std::size_t bytes, UiPixelFormat format) {
  if (width <= 0 || height <= 0 || width > UiTextureRegistry::kMaxSide || height > UiTextureRegistry::kMaxSide) return false;
  return bytes == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * BytesPerPixel(format);
}
}  // namespace

std::uint32_t UiTextureRegistry::Create(std::string name, int width, int height, std::vector<std::uint8_t> pixels,
                                        UiPixelFormat format) {
  if (!SizeOk(width, height, pixels.size(), format)) {
    Log::Error("ui: texture \"" + name + "\" has a bad size " + std::to_string(width) + "x" + std::to_string(height) +
               " for " + std::to_string(pixels.size()) + " bytes");
    return 0;
  }
  // Ids count up from 1 and a removed one is not handed out again, so a stale id finds nothing
  // instead of another picture.
  std::uint32_t id = nextId_++;
  UiTexture& t = textures_[id];
  t.width = width;
  t.height = height;
  t.format = format;
  t.pixels = std::move(pixels);
  t.version = 1;
  t.name = std::move(name);
  ++generation_;
  return id;
}

bool UiTextureRegistry::Update(std::uint32_t id, int width, int height, std::vector<std::uint8_t> pixels,
                               UiPixelFormat format) {
  auto it = textures_.find(id);
  if (it == textures_.end() || !SizeOk(width, height, pixels.size(), format)) return false;
  it->second.width = width;
  it->second.height = height;
  it->second.format = format;
  it->second.pixels = std::move(pixels);
  // Without this the renderer would go on copying the page's picture over the new pixels.
  it->second.externalImage = 0;
  ++it->second.version;
  ++generation_;
  return true;
}

bool UiTextureRegistry::ShowExternal(std::uint32_t id, std::uint32_t externalImage) {
  auto it = textures_.find(id);
  if (it == textures_.end()) return false;
  it->second.externalImage = externalImage;
  ++it->second.version;
  ++generation_;
  return true;
}

std::uint32_t UiTextureRegistry::LoadFile(const std::string& path) {
  int w = 0, h = 0, n = 0;
  // Reads only the header, so an oversized image is refused before memory for its pixels is
  // allocated.
  if (!stbi_info(path.c_str(), &w, &h, &n)) {
    Log::Error("ui: cannot read image " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown format"));
    return 0;
  }
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
    Log::Error("ui: image " + path + " is " + std::to_string(w) + "x" + std::to_string(h) + ", larger than allowed");
    return 0;
  }
  // The 4 forces RGBA output whatever the file holds (n still reports the file's own channel
  // count), which matches Create's default format.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    Log::Error("ui: cannot decode image " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown"));
    return 0;
  }
  std::vector<std::uint8_t> pixels(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(data);
  return Create(path, w, h, std::move(pixels));
}

std::uint32_t UiTextureRegistry::LoadAsset(const std::string& assetPath) {
  std::filesystem::path rel(assetPath);
  if (rel.is_absolute() || assetPath.find("..") != std::string::npos) {
    Log::Error("ui: image path \"" + assetPath + "\" must stay inside the asset folder");
    return 0;
  }
  std::string full = Assets::Path(assetPath).string();
  // LoadFile names the texture by this full path, which is how a second call finds it. A failed
  // load counts no use and is tried again next time.
  std::uint32_t id = FindByName(full);
  if (!id) id = LoadFile(full);
  if (id) ++assetUses_[id];
  return id;
}

void UiTextureRegistry::ReleaseAsset(std::uint32_t id) {
  auto it = assetUses_.find(id);
  if (it == assetUses_.end()) return;
  // Two loads need two releases: the count goes 2, 1, 0, and at 0 Remove also erases the count's
  // entry, so `it` is invalid afterwards.
  if (--it->second <= 0) Remove(id);
}

std::uint32_t UiTextureRegistry::FindByName(const std::string& name) const {
  for (auto& [id, t] : textures_) {
    if (t.name == name) return id;
  }
  return 0;
}

std::uint8_t* UiTextureRegistry::PixelsToEdit(std::uint32_t id) {
  auto it = textures_.find(id);
  if (it == textures_.end() || it->second.externalImage != 0) return nullptr;
  return it->second.pixels.data();
}

bool UiTextureRegistry::Touch(std::uint32_t id) {
  auto it = textures_.find(id);
  if (it == textures_.end()) return false;
  ++it->second.version;
  ++generation_;
  return true;
}

void UiTextureRegistry::Remove(std::uint32_t id) {
  assetUses_.erase(id);
  if (textures_.erase(id)) ++generation_;
}

const UiTexture* UiTextureRegistry::Find(std::uint32_t id) const {
  auto it = textures_.find(id);
  return it == textures_.end() ? nullptr : &it->second;
}

std::vector<std::uint32_t> UiTextureRegistry::Ids() const {
  std::vector<std::uint32_t> ids;
  for (auto& [id, t] : textures_) ids.push_back(id);
  return ids;
}

}  // namespace wc::ui
