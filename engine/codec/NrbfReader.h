#pragma once
// Reads an MS-NRBF record stream into a Graph. The input is untrusted: every length is checked against the
// bytes that remain before anything is allocated, nesting is bounded, and any fault is a CodecError
// (Malformed, Truncated or LimitExceeded). Reading stops at the end record; whatever follows is ignored.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/codec/NrbfGraph.h"

namespace wc::codec::nrbf {

struct ReaderLimits {
  // Longest array accepted. Arrays of references store only their non-null entries, but the collections built
  // from them hold every slot, so a few bytes of null runs must not ask for millions of entries.
  std::int32_t maxArrayLength = 1 << 20;
  // Deepest nesting of inline records (struct values written inside their container).
  int maxDepth = 64;
};

// Called once per record, in stream order, with its nesting depth and a one-line description.
using RecordListener = std::function<void(int depth, const std::string& line)>;

Graph ReadGraph(std::span<const std::uint8_t> bytes, const ReaderLimits& limits = {},
                const RecordListener& listener = nullptr);

}  // namespace wc::codec::nrbf
