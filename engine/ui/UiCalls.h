#pragma once
// Methods that scene files may name as click targets ("onClick": [[{"ref": 7}, "SwitchToggle"]]): a game
// class registers each parameterless method once at start-up, before scenes load.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/ComponentCast.h"
#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/scene_io/FieldCodec.h"

namespace wc::ui {

class UiCalls {
 public:
  // One per context, made the first time it is asked for.
  using CreatedOnFirstUse = void;

  template <class T>
  void Register(const std::string& method, void (T::*fn)()) {
    methods_[method].push_back([fn](Component& c) {
      if (auto* t = ComponentCast<T>(&c)) {
        (t->*fn)();
        return true;
      }
      return false;
    });
  }
  bool Has(const std::string& method) const { return methods_.count(method) > 0; }
  // Calls `method` on the first component of `target` that has it; false (and an error line) when none does.
  bool Invoke(GameObject& target, const std::string& method) const;

 private:
  std::map<std::string, std::vector<std::function<bool(Component&)>>> methods_;
};

// One scene-configured click target.
struct PersistentCall {
  Ref<GameObject> target;
  std::string method;
};

}  // namespace wc::ui

namespace wc {
template <>
struct FieldCodec<ui::PersistentCall> {
  static void Read(const FieldReader& r, ui::PersistentCall& out) {
    if (!r.IsArray() || r.ArraySize() != 2) throw FieldError("expected [{\"ref\": id}, \"MethodName\"]");
    FieldCodec<Ref<GameObject>>::Read(*r.Element(0), out.target);
    out.method = r.Element(1)->ReadString();
    if (!Context::Current().Get<ui::UiCalls>().Has(out.method)) throw FieldError("no click method named \"" + out.method + "\" is registered");
  }
};
}  // namespace wc
