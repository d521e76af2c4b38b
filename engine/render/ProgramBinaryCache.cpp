/*
 * Keeps each program binary in a file of its own and hands it back only when header, length and
 * checksum agree. KeyFor makes the name that Store, Load and Forget turn into a path. Store and
 * Load share one byte layout, so a change to one needs the same change in the other.
 */
#include "engine/render/ProgramBinaryCache.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include <unistd.h>

namespace wc {
namespace {

// File layout: magic, layout version, format, byte count, FNV-1a of the bytes, the bytes.
constexpr char kMagic[4] = {'W', 'C', 'P', 'B'};
// Raise this when the layout changes: Load treats a file with another version as absent.
constexpr std::uint32_t kLayoutVersion = 1;
// 28 bytes: the fields start at 0, 4, 8, 12 and 20, the offsets Load reads from.
constexpr std::size_t kHeaderBytes = 4 + 4 + 4 + 8 + 8;

// Passing an earlier result as hash continues it, so several pieces hash as one run of bytes.
std::uint64_t Fnv1a(const void* data, std::size_t size, std::uint64_t hash = 14695981039346656037ull) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= p[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

template <typename T>
void Put(std::string& out, T value) {
  char raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  out.append(raw, sizeof(T));
}

// Copies the bytes out because the 8-byte fields at 12 and 20 need not be aligned for a direct
// read.
template <typename T>
T Get(const char* at) {
  T value;
  std::memcpy(&value, at, sizeof(T));
  return value;
}

}  // namespace

ProgramBinaryCache::ProgramBinaryCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::string ProgramBinaryCache::KeyFor(std::string_view driverIdentity, std::string_view sources) {
  std::uint64_t hash = Fnv1a(driverIdentity.data(), driverIdentity.size());
  // The zero byte marks where the identity ends: without it "ab" with "c" would hash like "a" with
  // "bc".
  const char separator = '\0';
  hash = Fnv1a(&separator, 1, hash);
  hash = Fnv1a(sources.data(), sources.size(), hash);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::filesystem::path ProgramBinaryCache::PathOf(const std::string& key) const { return folder_ / (key + ".bin"); }

std::optional<ProgramBinary> ProgramBinaryCache::Load(const std::string& key) const {
  if (!enabled()) return std::nullopt;
  std::ifstream in(PathOf(key), std::ios::binary);
  if (!in) return std::nullopt;
  char header[kHeaderBytes];
  if (!in.read(header, kHeaderBytes) || std::memcmp(header, kMagic, 4) != 0) return std::nullopt;
  if (Get<std::uint32_t>(header + 4) != kLayoutVersion) return std::nullopt;
  ProgramBinary binary;
  binary.format = Get<std::uint32_t>(header + 8);
  const std::uint64_t size = Get<std::uint64_t>(header + 12);
  const std::uint64_t checksum = Get<std::uint64_t>(header + 20);
  // Tested before the resize, so a damaged length cannot ask for more than kMaxBinaryBytes.
  if (size == 0 || size > kMaxBinaryBytes) return std::nullopt;
  binary.bytes.resize(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(binary.bytes.data()), static_cast<std::streamsize>(size))) return std::nullopt;
  if (in.peek() != std::ifstream::traits_type::eof()) return std::nullopt;  // longer than it says
  if (Fnv1a(binary.bytes.data(), binary.bytes.size()) != checksum) return std::nullopt;
  return binary;
}

bool ProgramBinaryCache::Store(const std::string& key, const ProgramBinary& binary) const {
  if (!enabled() || binary.bytes.empty() || binary.bytes.size() > kMaxBinaryBytes) return false;
  std::error_code ec;
  // An error here is not looked at: without the folder the temporary file fails to open and the
  // flush test below returns false.
  std::filesystem::create_directories(folder_, ec);
  std::string header(kMagic, 4);
  Put(header, kLayoutVersion);
  Put(header, binary.format);
  Put(header, static_cast<std::uint64_t>(binary.bytes.size()));
  Put(header, Fnv1a(binary.bytes.data(), binary.bytes.size()));
  const auto path = PathOf(key);
  // Two copies of the game may write the same program at once: each writes its own temporary file.
  auto temporary = path;
  temporary += "." + std::to_string(::getpid()) + ".tmp";
  {
    // The inner block closes the file before it is renamed.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(binary.bytes.data()), static_cast<std::streamsize>(binary.bytes.size()));
    if (!out.flush()) {
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  // On POSIX this replaces an older file in one step, so a reader opens either the old binary or
  // the new one.
  std::filesystem::rename(temporary, path, ec);
  if (ec) std::filesystem::remove(temporary, ec);
  return !ec;
}

void ProgramBinaryCache::Forget(const std::string& key) const {
  if (!enabled()) return;
  std::error_code ec;
  std::filesystem::remove(PathOf(key), ec);
}

}  // namespace wc
