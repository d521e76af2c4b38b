#pragma once
// Linked shader programs as the GL driver hands them out (glGetProgramBinary), kept in files so that the next
// start loads them instead of compiling: compiling the first program wakes the driver's whole shader compiler,
// which is a large part of the time to the first frame. Keyed by the driver's identity and the shaders' full
// sources, so a new driver or a changed shader never meets an old binary. Damaged or foreign files are
// ignored (and replaced); the GL calls stay with the renderer.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wc {

struct ProgramBinary {
  std::uint32_t format = 0;  // the driver's binary format enum
  std::vector<std::uint8_t> bytes;
};

class ProgramBinaryCache {
 public:
  // Binaries larger than this are neither kept nor read.
  static constexpr std::size_t kMaxBinaryBytes = 8u << 20;

  // An empty folder makes a cache that keeps nothing.
  explicit ProgramBinaryCache(std::filesystem::path folder = {});

  bool enabled() const { return !folder_.empty(); }
  // A file name for one program: a hash of everything that decides its binary.
  static std::string KeyFor(std::string_view driverIdentity, std::string_view sources);

  std::optional<ProgramBinary> Load(const std::string& key) const;
  // Written whole to a temporary file and renamed, so a crash never leaves half a binary. False on failure.
  bool Store(const std::string& key, const ProgramBinary& binary) const;
  // Drops a binary the driver refused.
  void Forget(const std::string& key) const;

 private:
  std::filesystem::path PathOf(const std::string& key) const;
  std::filesystem::path folder_;
};

}  // namespace wc
