/*
 * Appends bytes to a vector whose size is the capacity, while length_ marks how much of it is
 * written. Both write calls make room through EnsureCapacity before they store anything.
 */
#include "engine/codec/NetMemoryStream.h"

#include <algorithm>
#include <cstring>

#include "engine/codec/CodecError.h"

namespace wc::codec {

namespace {
// .NET refuses byte arrays above this length; a graph that needs more cannot be stored in its form either.
constexpr std::size_t kMaxBufferLength = 0x7FFFFFC7;
}  // namespace

void NetMemoryStream::EnsureCapacity(std::size_t needed) {
  if (needed <= buffer_.size()) return;
  if (needed > kMaxBufferLength) {
    throw CodecError(CodecErrorKind::LimitExceeded, "the serialized graph exceeds the largest .NET byte array");
  }
  // From empty, a need of 10 gives 256; from 256, a need of 257 gives 512 and a need of 1200 gives
  // 1200.
  std::size_t capacity = std::max<std::size_t>(needed, 256);
  if (capacity < buffer_.size() * 2) capacity = buffer_.size() * 2;
  // Once doubling would pass the limit, the capacity goes straight to kMaxBufferLength.
  if (buffer_.size() * 2 > kMaxBufferLength) capacity = std::max(needed, kMaxBufferLength);
  buffer_.resize(capacity, 0);
}

void NetMemoryStream::Write(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  EnsureCapacity(length_ + bytes.size());
  std::memcpy(buffer_.data() + length_, bytes.data(), bytes.size());
  length_ += bytes.size();
}

void NetMemoryStream::WriteByte(std::uint8_t value) {
  EnsureCapacity(length_ + 1);
  buffer_[length_++] = value;
}

std::vector<std::uint8_t> NetMemoryStream::TakeBuffer() {
  length_ = 0;
  return std::move(buffer_);
}

}  // namespace wc::codec
