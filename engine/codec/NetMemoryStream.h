#pragma once
// A growable in-memory buffer that grows exactly as .NET's MemoryStream does: a write call that would pass the
// capacity grows it to the largest of the size needed, 256 and twice the capacity. The stored text form is the
// whole buffer, unused capacity included, so the sequence of write calls decides the bytes.
#include <cstdint>
#include <span>
#include <vector>

namespace wc::codec {

class NetMemoryStream {
 public:
  void Write(std::span<const std::uint8_t> bytes);  // one write call
  void WriteByte(std::uint8_t value);
  std::size_t Length() const { return length_; }
  std::size_t Capacity() const { return buffer_.size(); }
  // The whole buffer: the written bytes followed by zero bytes up to the capacity.
  std::vector<std::uint8_t> TakeBuffer();

 private:
  void EnsureCapacity(std::size_t needed);

  std::vector<std::uint8_t> buffer_;
  std::size_t length_ = 0;
};

}  // namespace wc::codec
