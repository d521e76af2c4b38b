/*
 * Reads the argument words and the whole input stream, and writes stored text, JSON or a record
 * listing. For encode and decode the type text becomes a ShapeSpec, and WithElement turns its
 * aliases into C++ types, so that a choice made at run time can reach the encode and decode
 * templates. JSON values pass through FromJson on the way in and ToJson on the way out. The
 * helpers report trouble by throwing, and RunPrefsCodecCommand turns the exceptions into a message
 * and a result code.
 */
#include "engine/codec/PrefsCodecCli.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/codec/Base64.h"
#include "engine/codec/NrbfText.h"
#include "engine/codec/Shapes.h"

namespace wc::codec {

namespace {

using nlohmann::json;

// Thrown for mistakes in the arguments, such as a missing --type; JSON values that do not fit the
// type raise CodecError through BadValue instead.
class UsageError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void BadValue(const std::string& what) { throw CodecError(CodecErrorKind::InvalidValue, what); }

// Goes through the formatted text because widening a float directly would show its binary tail:
// 0.1f as a double is 0.10000000149011612. A value that is not finite has no JSON number, so its
// text is kept as a string.
template <class F>
json NumberOrName(F value, const std::string& text) {
  if (std::isfinite(value)) return json(std::strtod(text.c_str(), nullptr));
  return json(text);
}

template <Element T>
json ToJson(const T& v) {
  if constexpr (std::is_same_v<T, float>) return NumberOrName(v, nrbf::FormatFloat(v));
  else if constexpr (std::is_same_v<T, double>) return NumberOrName(v, nrbf::FormatDouble(v));
  else if constexpr (std::is_same_v<T, NullableText>) return v ? json(*v) : json(nullptr);
  else return json(v);
}

template <class F>
F FloatFromJson(const json& j, const std::string& what) {
  // These three spellings are the only strings accepted, case included; any other string falls
  // through to the number check and is refused.
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    if (s == "NaN") return std::numeric_limits<F>::quiet_NaN();
    if (s == "Infinity") return std::numeric_limits<F>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<F>::infinity();
  }
  if (!j.is_number()) BadValue(what + " is not a number");
  const double d = j.get<double>();
  if constexpr (std::is_same_v<F, float>) {
    // Texts a little above the largest float (its shortest form "3.4028235e+38" is one) still round to it;
    // from halfway to the next power of two on they would be infinity.
    constexpr double kMax = std::numeric_limits<float>::max();
    // The halfway point itself is refused too, since a tie rounds to the even neighbour, which
    // here is 2^128.
    constexpr double kRoundsToInfinity = 3.4028235677973366e38;
    if (std::fabs(d) >= kRoundsToInfinity) BadValue(what + " is out of range for float");
    // C++ leaves the cast of a double beyond the largest float undefined, so the rounded result is
    // given by hand. For example, 3.4028235e38 lies just above the largest float, about
    // 3.40282347e38, and becomes that float.
    if (std::fabs(d) > kMax) return d > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
  }
  return static_cast<F>(d);
}

template <class I>
I IntegerFromJson(const json& j, const std::string& what) {
  // A literal such as 1.0 or 1e3 is parsed as floating point and is refused, and so is an integer
  // too large for 64 bits, which the JSON library keeps as a double.
  if (!j.is_number_integer()) BadValue(what + " is not an integer");
  // The parser stores non-negative integers as unsigned and negative ones as signed. Checking the
  // unsigned form first keeps a value above the int64 maximum from wrapping to a negative one. For
  // int, 2147483648 is already out of range.
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) BadValue(what + " is out of range");
    return static_cast<I>(u);
  }
  const auto s = j.get<std::int64_t>();
  if (s < std::numeric_limits<I>::min() || s > std::numeric_limits<I>::max()) BadValue(what + " is out of range");
  return static_cast<I>(s);
}

template <Element T>
T FromJson(const json& j, const std::string& what) {
  if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
    return IntegerFromJson<T>(j, what);
  } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
    return FloatFromJson<T>(j, what);
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) BadValue(what + " is not true or false");
    return j.get<bool>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) BadValue(what + " is not a string");
    return j.get<std::string>();
  } else {
    // Only NullableText is left here; JSON null and the empty string stay two different values.
    if (j.is_null()) return std::nullopt;
    if (!j.is_string()) BadValue(what + " is not a string or null");
    return j.get<std::string>();
  }
}

// Calls f.template operator()<T>() for the C++ element type of a C# type alias.
template <bool ForKey, class F>
void WithElement(const std::string& alias, F&& f) {
  // Each branch instantiates f for its type, so f has to compile for all of them, though only one
  // runs.
  if (alias == "int") f.template operator()<std::int32_t>();
  else if (alias == "long") f.template operator()<std::int64_t>();
  else if (alias == "float") f.template operator()<float>();
  else if (alias == "double") f.template operator()<double>();
  else if (alias == "bool") f.template operator()<bool>();
  else if (alias == "string") {
    // A .NET dictionary key cannot be null, so string keys use the type without a null, while list
    // entries and values keep it.
    if constexpr (ForKey) f.template operator()<std::string>();
    else f.template operator()<NullableText>();
  } else {
    throw UsageError("unknown element type \"" + alias + "\" (int, long, float, double, bool or string)");
  }
}

// The aliases are held as plain text and are not checked until WithElement sees them, so
// "List<List<int>>" parses to the element "List<int>" and is refused there.
struct ShapeSpec {
  bool dictionary = false;
  std::string first;   // element or key
  std::string second;  // value
};

// Blanks are dropped everywhere, so "Dictionary<string, int>" and "Dictionary<string,int>" mean
// the same; messages quote the raw text.
ShapeSpec ParseType(const std::string& raw) {
  std::string t;
  for (const char c : raw) {
    if (c != ' ' && c != '\t') t += c;
  }
  ShapeSpec spec;
  auto inner = [&](const std::string& prefix) -> std::optional<std::string> {
    // The length test asks for at least one character between the brackets: "List<>" has 6
    // characters, not more than 5 + 1, and is refused.
    if (t.rfind(prefix, 0) == 0 && t.size() > prefix.size() + 1 && t.back() == '>') {
      return t.substr(prefix.size(), t.size() - prefix.size() - 1);
    }
    return std::nullopt;
  };
  if (auto e = inner("List<")) {
    spec.first = *e;
  } else if (auto kv = inner("Dictionary<")) {
    // Cuts at the first comma, so "string,int" gives "string" and "int". A third argument stays in
    // the second part and fails later as an unknown element type.
    const auto comma = kv->find(',');
    if (comma == std::string::npos) throw UsageError("dictionary type needs a key and a value type: " + raw);
    spec.dictionary = true;
    spec.first = kv->substr(0, comma);
    spec.second = kv->substr(comma + 1);
  } else {
    throw UsageError("unknown type \"" + raw + "\" (List<T> or Dictionary<K,V>)");
  }
  return spec;
}

std::string ReadAll(std::istream& in) {
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

json ParseJson(const std::string& text) {
  try {
    return json::parse(text);
  } catch (const json::parse_error& e) {
    throw CodecError(CodecErrorKind::InvalidValue, std::string("input is not JSON: ") + e.what());
  }
}

// The lambdas return nothing to WithElement, so the result leaves through the captured text. For a
// dictionary the outer call fixes K and the inner one V before any pair is read.
std::string Encode(const ShapeSpec& spec, const json& input) {
  std::string text;
  if (!spec.dictionary) {
    WithElement<false>(spec.first, [&]<class T>() {
      if (!input.is_array()) BadValue("a list is written as a JSON array");
      std::vector<T> list;
      list.reserve(input.size());
      for (std::size_t i = 0; i < input.size(); ++i) list.push_back(FromJson<T>(input[i], "entry " + std::to_string(i)));
      text = Base64Encode(EncodeList(list));
    });
    return text;
  }
  WithElement<true>(spec.first, [&]<class K>() {
    WithElement<false>(spec.second, [&]<class V>() {
      if (!input.is_array()) BadValue("a dictionary is written as a JSON array of [key, value] pairs");
      OrderedDict<K, V> dict;
      for (std::size_t i = 0; i < input.size(); ++i) {
        const json& pair = input[i];
        const std::string what = "pair " + std::to_string(i);
        if (!pair.is_array() || pair.size() != 2) BadValue(what + " is not a [key, value] array");
        K key = FromJson<K>(pair[0], what + " key");
        // Checked before Add so that the error names the pair; Add would throw
        // std::invalid_argument without its position.
        if (dict.Contains(key)) BadValue(what + " repeats a key");
        dict.Add(std::move(key), FromJson<V>(pair[1], what + " value"));
      }
      text = Base64Encode(EncodeDict(dict));
    });
  });
  return text;
}

json Decode(const ShapeSpec& spec, const std::vector<std::uint8_t>& bytes) {
  json result;
  if (!spec.dictionary) {
    WithElement<false>(spec.first, [&]<class T>() {
      const auto list = DecodeList<T>(bytes);
      // The result is still JSON null here, so an empty graph prints null, while a stored list
      // without elements prints [].
      if (!list) return;
      result = json::array();
      for (const auto& v : *list) result.push_back(ToJson<T>(v));
    });
    return result;
  }
  WithElement<true>(spec.first, [&]<class K>() {
    WithElement<false>(spec.second, [&]<class V>() {
      const auto dict = DecodeDict<K, V>(bytes);
      if (!dict) return;
      result = json::array();
      for (const auto& [k, v] : *dict) result.push_back(json::array({ToJson<K>(k), ToJson<V>(v)}));
    });
  });
  return result;
}

// Takes both "--type T" and "--type=T"; when the option is repeated, the last one wins. The scan
// starts at 1 because args[0] is the command, so args must not be empty.
std::string TypeOption(const std::vector<std::string>& args) {
  std::optional<std::string> type;
  for (std::size_t i = 1; i < args.size(); ++i) {
    // A "--type" with no word after it fails this test and is reported as an unexpected argument.
    if (args[i] == "--type" && i + 1 < args.size()) {
      type = args[++i];
    } else if (args[i].rfind("--type=", 0) == 0) {
      type = args[i].substr(7);
    } else {
      throw UsageError("unexpected argument \"" + args[i] + "\"");
    }
  }
  if (!type) throw UsageError(args[0] + " needs --type, for example --type 'List<int>'");
  return *type;
}

}  // namespace

int RunPrefsCodecCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty()) throw UsageError("usage: prefs-codec encode|decode --type T, or prefs-codec dump");
    const std::string& command = args[0];
    if (command == "encode") {
      const ShapeSpec spec = ParseType(TypeOption(args));
      out << Encode(spec, ParseJson(ReadAll(in))) << '\n';
    } else if (command == "decode") {
      const ShapeSpec spec = ParseType(TypeOption(args));
      out << Decode(spec, Base64Decode(ReadAll(in))).dump() << '\n';
    } else if (command == "dump") {
      if (args.size() > 1) throw UsageError("dump takes no arguments");
      const auto bytes = Base64Decode(ReadAll(in));
      nrbf::ReadGraph(bytes, {}, [&](int depth, const std::string& line) {
        out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << line << '\n';
      });
    } else {
      throw UsageError("unknown command \"" + command + "\" (encode, decode or dump)");
    }
    out.flush();
    return 0;
  } catch (const UsageError& e) {
    err << "prefs-codec: " << e.what() << '\n';
  } catch (const CodecError& e) {
    err << "prefs-codec: " << e.what() << '\n';
  } catch (const std::exception& e) {
    // Catches what the libraries throw themselves, such as the out_of_range of json::parse for
    // 1e400, which is not a parse_error, or the type_error of dump() for text that is not UTF-8.
    err << "prefs-codec: " << e.what() << '\n';
  }
  // Reached only through one of the handlers, since the try block ends by returning 0.
  return 2;
}

}  // namespace wc::codec
