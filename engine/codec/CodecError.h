#pragma once
// The one error type of the codec: every rejected input (text that is not Base64, bytes that are not a record
// stream, a stream that ends early, a graph of another shape) reaches the caller as a CodecError.
#include <stdexcept>
#include <string>
#include <string_view>

namespace wc::codec {

enum class CodecErrorKind {
  NotBase64,      // the text has a character outside the alphabet, bad "=" filling or a bad length
  Malformed,      // the bytes are not a valid record stream
  Truncated,      // the stream ends before its end record
  WrongShape,     // a valid graph, but not of the shape asked for
  LimitExceeded,  // the graph is larger than the reader's limits allow
  InvalidValue,   // a value that cannot be written (text that is not UTF-8, a non-finite number in JSON, ...)
};

std::string_view CodecErrorKindName(CodecErrorKind kind);

class CodecError : public std::runtime_error {
 public:
  CodecError(CodecErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  CodecErrorKind Kind() const { return kind_; }

 private:
  CodecErrorKind kind_;
};

}  // namespace wc::codec
