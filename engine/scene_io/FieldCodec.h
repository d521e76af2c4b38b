/*
 * Turns one value of a scene file into a C++ value, with the codec chosen at compile time by the
 * field's type. A codec's Read writes to `out` or throws FieldError with a short reason. Arrays
 * hand each element to the codec of the element type, so nested types need no code of their own.
 * References work in two steps: Read stores an empty Ref and queues a binder, which fills the
 * field once the objects it may point to exist.
 */
#pragma once
// How each kind of field is read from a scene file. Specialise FieldCodec<V> for a new value type, or
// EnumNames<E> to read an enum from its names.
#include <array>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeNames.h"
#include "engine/scene_io/FieldReader.h"
#include "engine/scene_io/TemplateRef.h"

namespace wc {

// Specialise with `static constexpr std::array<std::pair<const char*, E>, N> values{...}`.
template <class E>
struct EnumNames;

// Left undefined, so a field whose type has no codec fails to compile. `Enable` is the slot for
// the enable_if conditions below.
template <class V, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
  static void Read(const FieldReader& r, bool& out) { out = r.ReadBool(); }
};

template <class I>
struct FieldCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
  static void Read(const FieldReader& r, I& out) {
    auto v = r.ReadInt();
    // Checked before the cast, which would wrap: for a std::uint8_t field 255 passes, while 256
    // throws instead of becoming 0.
    if (v < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
        v > static_cast<std::int64_t>(std::numeric_limits<I>::max()))
      throw FieldError("number out of range");
    out = static_cast<I>(v);
  }
};

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
  static void Read(const FieldReader& r, F& out) { out = static_cast<F>(r.ReadNumber()); }
};

template <>
struct FieldCodec<std::string> {
  static void Read(const FieldReader& r, std::string& out) { out = r.ReadString(); }
};

namespace detail {
// Both counts are inclusive, and `what` completes the error text. An entry that is no number
// throws from ReadNumber.
inline std::vector<float> ReadFloats(const FieldReader& r, std::size_t minCount, std::size_t maxCount,
                                     const char* what) {
  if (!r.IsArray()) throw FieldError(std::string("expected ") + what);
  std::size_t n = r.ArraySize();
  if (n < minCount || n > maxCount) throw FieldError(std::string("expected ") + what);
  std::vector<float> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<float>(r.Element(i)->ReadNumber());
  return v;
}
Color ParseHexColor(const std::string& text);
}  // namespace detail

template <>
struct FieldCodec<Vector2> {
  static void Read(const FieldReader& r, Vector2& out) {
    auto v = detail::ReadFloats(r, 2, 2, "an array of 2 numbers");
    out = {v[0], v[1]};
  }
};

template <>
struct FieldCodec<Vector3> {
  static void Read(const FieldReader& r, Vector3& out) {
    auto v = detail::ReadFloats(r, 3, 3, "an array of 3 numbers");
    out = {v[0], v[1], v[2]};
  }
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<Quaternion> {
  static void Read(const FieldReader& r, Quaternion& out) {
    auto v = detail::ReadFloats(r, 3, 3, "an array of 3 angles");
    out = Quaternion::Euler(v[0], v[1], v[2]);
  }
};

// [r, g, b], [r, g, b, a] with 0..1 channels, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
  static void Read(const FieldReader& r, Color& out) {
    if (r.IsString()) {
      out = detail::ParseHexColor(r.ReadString());
      return;
    }
    auto v = detail::ReadFloats(r, 3, 4, "a colour: [r, g, b(, a)] or \"#RRGGBB(AA)\"");
    out = {v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f};
  }
};

template <>
struct FieldCodec<TemplateRef> {
  static void Read(const FieldReader& r, TemplateRef& out) {
    if (r.IsNull()) {
      out = {};
      return;
    }
    // Checked before `out` is assigned, so an unknown name leaves the field as it was.
    std::string name = r.ReadString();
    r.CheckTemplate(name);
    out = TemplateRef{name};
  }
};

template <class V>
struct FieldCodec<std::vector<V>> {
  static void Read(const FieldReader& r, std::vector<V>& out) {
    if (!r.IsArray()) throw FieldError("expected an array");
    std::size_t n = r.ArraySize();
    out.clear();
    // Sized once before reading: a Ref element's binder keeps the address of out[i], which growing
    // the vector later would invalidate.
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      try {
        FieldCodec<V>::Read(*r.Element(i), out[i]);
      } catch (const FieldError& e) {
        // Nested arrays build up a path, such as "element 1: element 0: expected a number".
        throw FieldError("element " + std::to_string(i) + ": " + e.what());
      }
    }
  }
};

template <class T>
struct FieldCodec<Ref<T>> {
  static void Read(const FieldReader& r, Ref<T>& out) {
    // The field stays empty until the binder runs; a null in the file leaves it so.
    out = {};
    if (r.IsNull()) return;
    Ref<T>* slot = &out;  // components never move, so the field's address stays valid until binding
    r.ReadReference([slot](GameObject* object, Object* target) -> std::string {
      // A GameObject field takes `object`, so an id that names a component yields the object
      // owning it.
      if constexpr (std::is_same_v<T, GameObject>) {
        *slot = Ref<GameObject>(object);
        return {};
      } else {
        // An id that names a component of the right type picks exactly that one, even when the
        // object has several.
        if (auto* t = dynamic_cast<T*>(target)) {
          *slot = Ref<T>(t);
          return {};
        }
        // An object reference stands for its first component of the field's type.
        if (T* c = object ? object->GetComponent<T>() : nullptr) {
          *slot = Ref<T>(c);
          return {};
        }
        return "the referenced object has no " + TypeNames::Of(typeid(T));
      }
    });
  }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  // Text must match a name in EnumNames exactly, including case; a number is cast as it stands.
  static void Read(const FieldReader& r, E& out) {
    if (r.IsString()) {
      std::string name = r.ReadString();
      for (auto& [n, v] : EnumNames<E>::values) {
        if (name == n) {
          out = v;
          return;
        }
      }
      std::string known;
      for (auto& [n, v] : EnumNames<E>::values) known += std::string(known.empty() ? "" : ", ") + n;
      throw FieldError("unknown value \"" + name + "\" (one of " + known + ")");
    }
    out = static_cast<E>(r.ReadInt());
  }
};

}  // namespace wc
