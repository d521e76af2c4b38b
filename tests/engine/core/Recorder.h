/*
 * Gives tests a component whose hook calls can be read back afterwards as plain strings in call
 * order. Each hook override goes through Note into the journal, and JournalOf picks entries out of
 * it. Register has to run before a scene that names "Recorder" is loaded, and the journal keeps
 * its entries until a test clears it.
 */
#pragma once
// A behaviour that writes each hook it receives into one shared journal, "<name>.<hook>".
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/scene_io/ComponentRegistry.h"

namespace wc::testing {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

class Recorder : public Behaviour {
 public:
  std::string label;
  static void Fields(FieldTable<Recorder>& t) { t.Field("label", &Recorder::label); }

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  // One hook gives two different entries, so a test can tell pausing from resuming.
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }

  void Note(const std::string& hook) { Journal().push_back((label.empty() ? gameObject().name : label) + "." + hook); }
  static void Register() { Context::Current().Get<ComponentRegistry>().Register<Recorder>("Recorder"); }
};

// Journal entries with a given suffix, in order.
inline std::vector<std::string> JournalOf(const std::string& hook) {
  std::vector<std::string> out;
  for (auto& e : Journal()) {
    // An entry must be longer than the suffix. The match is on plain text: "Update" takes
    // "A.Update" and "A.LateUpdate" alike, while ".Update" takes only the first.
    if (e.size() > hook.size() && e.compare(e.size() - hook.size(), hook.size(), hook) == 0) out.push_back(e);
  }
  return out;
}

}  // namespace wc::testing
