// Reading, building and instantiating scene files. One file of some 550 lines, kept whole on purpose: the three
// share the private build context (ids, fixups, the depth guard), and splitting them would put that context in
// a header for no one else's use.
#include "engine/scene_io/SceneFiles.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace wc {
namespace {

using json = nlohmann::json;

// Deeper hierarchies (children and template instances together) are refused: each level is a native stack frame.
constexpr int kDeepestHierarchy = 100;

// Counts a level for as long as it is being built, also when it throws.
class DepthGuard {
 public:
  // The reference binds to the counter itself after the increment, so depth() reads the live
  // count.
  explicit DepthGuard(int& depth) : depth_(++depth) {}
  // Runs during unwinding too; without it a failed build would leave the counter raised and later
  // builds would reach the limit early.
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  int depth() const { return depth_; }

 private:
  int& depth_;
};

// The concrete type behind ParsedScene. The document is shared and const, so the scene cache and
// several parsed scenes can hold the same parse.
struct ParsedJson final : ParsedScene {
  std::shared_ptr<const json> doc;
  std::string file;
};

// A template file parsed, and the name its errors give it.
struct TemplateDoc {
  json doc;
  std::string file;
};

// A scene file as last parsed, with what its file looked like then: a file changed since is parsed again.
struct CachedScene {
  std::filesystem::file_time_type written;
  std::uintmax_t size = 0;
  std::shared_ptr<const json> doc;
};

// Letters, digits, '_', '-', space and '.' are allowed, up to 128 characters. With no separator
// and no "..", a name stays one file name inside its folder: "level 1.2" passes, "a/b" and "a..b"
// do not.
bool ValidAssetName(const std::string& name) {
  if (name.empty() || name.size() > 128) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == ' ' || c == '.';
    if (!ok) return false;
  }
  return name.find("..") == std::string::npos;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as they are, with no newline translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SceneLoadError(path.string() + ": cannot be read");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A reference read but not yet bound. `where` is a copy of the location text, because the context
// has moved on by the time ResolveFixups reports an error.
struct Fixup {
  int id;
  FieldReader::Binder bind;
  std::string where;
};

// State for building one file. Build and InstantiateInto each make their own, so ids are local to
// a file and a template may reuse the numbers of the scene around it. It is filled by position in
// braces, so a new member put before `namedTemplates` shifts the arguments in VisitFields.
struct BuildContext {
  std::string file;
  Scene* scene;
  const ComponentRegistry* registry;
  const SceneFiles* files;
  // Objects and components share this one id space; `owners` gives the game object for the same
  // id.
  std::map<int, Object*> targets;
  std::map<int, GameObject*> owners;
  std::vector<Fixup> fixups;
  std::string where;  // location of the value being read
  // Set while a scene is only walked (VisitFields): template names are collected here, not checked.
  std::vector<std::string>* namedTemplates = nullptr;
  // The component field being read, when there is one: it ends `where` ("... field 'name'"), a text made only
  // for an error (a scene reads thousands of fields and fails on none).
  const std::string* field = nullptr;
};

std::string Where(const BuildContext& ctx) {
  return ctx.field ? ctx.where + " field '" + *ctx.field + "'" : ctx.where;
}

[[noreturn]] void Fail(const BuildContext& ctx, const std::string& reason) {
  throw SceneLoadError(ctx.file + ": " + Where(ctx) + ": " + reason);
}

// Holds references to the value and the context, so both must outlive it. The builder makes one on
// the stack for each field.
class JsonFieldReader final : public FieldReader {
 public:
  JsonFieldReader(const json& value, BuildContext& ctx) : v_(value), ctx_(ctx) {}
  bool IsNull() const override { return v_.is_null(); }
  bool IsString() const override { return v_.is_string(); }
  bool IsArray() const override { return v_.is_array(); }
  bool ReadBool() const override {
    if (!v_.is_boolean()) throw FieldError("expected true or false");
    return v_.get<bool>();
  }
  std::int64_t ReadInt() const override {
    // Above the int64 maximum the conversion would wrap to a negative number, so
    // 9223372036854775808 is refused here.
    if (v_.is_number_unsigned() && v_.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
      throw FieldError("number out of range");
    if (v_.is_number_integer()) return v_.get<std::int64_t>();
    if (v_.is_number_float()) {
      // Range first: converting a double outside the int64 range (1e300) is undefined.
      double d = v_.get<double>();
      // A whole float such as 3.0 is taken as 3; 3.5 falls through to the error. The upper bound
      // is strict because 2^63 does not fit an int64, while -2^63 does.
      if (d >= -0x1p63 && d < 0x1p63 && d == std::trunc(d)) return static_cast<std::int64_t>(d);
    }
    throw FieldError("expected a whole number");
  }
  double ReadNumber() const override {
    if (!v_.is_number()) throw FieldError("expected a number");
    return v_.get<double>();
  }
  std::string ReadString() const override {
    if (!v_.is_string()) throw FieldError("expected a text");
    return v_.get<std::string>();
  }
  std::size_t ArraySize() const override {
    if (!v_.is_array()) throw FieldError("expected an array");
    return v_.size();
  }
  std::unique_ptr<FieldReader> Element(std::size_t index) const override {
    // Indexing a const array past its end is undefined in this JSON library, so the check has to
    // come first.
    if (!v_.is_array() || index >= v_.size()) throw FieldError("expected an array");
    // The element reader shares the context, so references and template names inside arrays land
    // in the same lists.
    return std::make_unique<JsonFieldReader>(v_[index], ctx_);
  }
  void ReadReference(Binder bind) const override {
    // `contains` must precede the lookup, as operator[] on a const object needs the key to exist.
    // The size check refuses extra keys next to "ref".
    if (!v_.is_object() || !v_.contains("ref") || !v_["ref"].is_number_integer() || v_.size() != 1)
      throw FieldError("expected a reference {\"ref\": id} or null");
    // Nothing is looked up yet, since the target may stand further down the file. The location
    // text is made now, while the context still points at this field.
    ctx_.fixups.push_back({v_["ref"].get<int>(), std::move(bind), Where(ctx_)});
  }
  void CheckTemplate(const std::string& name) const override {
    // While VisitFields walks a scene, a missing template is no error here: the name is noted, and
    // loading is tried later.
    if (ctx_.namedTemplates) {
      ctx_.namedTemplates->push_back(name);
      return;
    }
    if (!ctx_.files->TemplateExists(name)) throw FieldError("no template named \"" + name + "\"");
  }

 private:
  const json& v_;
  BuildContext& ctx_;
};

// Fails with the full location directly, because a transform is read outside the try block that
// turns a FieldError into a located error.
Vector3 ReadVector(const json& v, BuildContext& ctx, const char* what) {
  if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
    Fail(ctx, std::string(what) + ": expected an array of 3 numbers");
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// Parts the file leaves out keep their values, so a template instance that sets just "position"
// keeps the template's rotation and scale.
void ReadTransform(const json& t, Transform& transform, BuildContext& ctx) {
  if (!t.is_object()) Fail(ctx, "transform: expected an object");
  for (auto& [key, value] : t.items()) {
    if (key == "position") {
      transform.SetLocalPosition(ReadVector(value, ctx, "transform position"));
    } else if (key == "rotation") {
      transform.SetLocalRotation(Quaternion::Euler(ReadVector(value, ctx, "transform rotation")));
    } else if (key == "scale") {
      transform.SetLocalScale(ReadVector(value, ctx, "transform scale"));
    } else {
      Fail(ctx, "transform: unknown field '" + key + "'");
    }
  }
}

// An id is optional, but must be unique among all objects and components of the file. Both maps
// are filled together, and ResolveFixups relies on that.
void RegisterId(const json& node, Object* target, GameObject* owner, BuildContext& ctx) {
  if (!node.contains("id")) return;
  if (!node["id"].is_number_integer()) Fail(ctx, "id: expected a whole number");
  int id = node["id"].get<int>();
  if (!ctx.targets.emplace(id, target).second) Fail(ctx, "id " + std::to_string(id) + " is used twice");
  ctx.owners[id] = owner;
}

// Call it after the last object of the file is built, so that references may point forward as well
// as back.
void ResolveFixups(BuildContext& ctx) {
  for (auto& f : ctx.fixups) {
    auto it = ctx.targets.find(f.id);
    ctx.where = f.where;
    // The saved text already ends with the field name; a field left set would be appended a second
    // time.
    ctx.field = nullptr;
    if (it == ctx.targets.end()) Fail(ctx, "reference to id " + std::to_string(f.id) + ", which is not in the file");
    std::string error = f.bind(ctx.owners[f.id], it->second);
    if (!error.empty()) Fail(ctx, error);
  }
  ctx.fixups.clear();
}

}  // namespace

// `mutex` covers the two inline maps and the two caches. The root and the registry are set in the
// constructor and then read without it; the depth, the chain and the held-back name belong to the
// main thread.
struct SceneFiles::Impl {
  std::filesystem::path root;
  const ComponentRegistry* registry;
  mutable std::mutex mutex;
  std::map<std::string, std::string> inlineScenes;
  std::map<std::string, std::string> inlineTemplates;
  mutable std::map<std::string, std::shared_ptr<const TemplateDoc>> templateCache;
  // A game loads the same few scenes over and over (one per level); each is parsed once.
  mutable std::map<std::string, CachedScene> sceneCache;
  // Builds run on the main thread; these guard them against files that nest without end.
  int buildDepth = 0;
  // Names of the templates being built right now, outermost first; InstantiateInto searches it to
  // find a template that contains itself.
  std::vector<std::string> instantiating;
  std::string heldBack;  // main thread, as the builds

  GameObject* BuildObject(const json& node, Transform* parent, BuildContext& ctx, const std::string& path,
                          const SceneFiles& self);
  std::shared_ptr<const TemplateDoc> LoadTemplate(const std::string& name, const SceneFiles& self) const;
};

SceneFiles::SceneFiles(std::filesystem::path assetRoot, const ComponentRegistry& registry)
    : impl_(std::make_unique<Impl>()) {
  impl_->root = std::move(assetRoot);
  // Kept by address, so the registry must outlive this object.
  impl_->registry = &registry;
}

SceneFiles::~SceneFiles() {
  // Removes the context's entry just when it is this instance; with no current context, or another
  // instance registered, nothing is touched.
  if (Context* context = Context::FindCurrent(); context && context->Find<SceneFiles>() == this) {
    context->Remove<SceneFiles>();
  }
}

// Stores the text unparsed, so a syntax error shows up in Read. No cache entry needs dropping:
// Read looks at inline scenes first and does not cache them.
void SceneFiles::AddInlineScene(const std::string& name, std::string text) {
  std::lock_guard lock(impl_->mutex);
  impl_->inlineScenes[name] = std::move(text);
}

void SceneFiles::AddInlineTemplate(const std::string& name, std::string text) {
  std::lock_guard lock(impl_->mutex);
  impl_->inlineTemplates[name] = std::move(text);
  // LoadTemplate asks the cache before the inline texts, so without this an earlier parse would
  // hide the new text. A build still using the old document holds its own shared pointer.
  impl_->templateCache.erase(name);
}

// Build skips top-level objects that use this template; an empty name holds nothing back.
void SceneFiles::SetHeldBackTemplate(std::string name) { impl_->heldBack = std::move(name); }

std::filesystem::path SceneFiles::ScenePath(const std::string& name) const {
  return impl_->root / "scenes" / (name + ".json");
}

std::filesystem::path SceneFiles::TemplatePath(const std::string& name) const {
  return impl_->root / "templates" / (name + ".json");
}

std::vector<std::string> SceneFiles::SceneNames() const {
  // The set merges a name found both inline and on disk, and gives the result in sorted order.
  std::set<std::string> names;
  {
    std::lock_guard lock(impl_->mutex);
    for (const auto& [name, text] : impl_->inlineScenes) names.insert(name);
  }
  std::error_code ec;
  // With the error code, a missing scenes folder yields no files instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(impl_->root / "scenes", ec))
    if (entry.path().extension() == ".json") names.insert(entry.path().stem().string());
  return {names.begin(), names.end()};
}

// Inline names are matched as they are; the name rules apply to files. The lock ends before the
// disk is touched, and a file system error counts as "does not exist".
bool SceneFiles::Exists(const std::string& name) const {
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->inlineScenes.count(name)) return true;
  }
  std::error_code ec;
  return ValidAssetName(name) && std::filesystem::is_regular_file(ScenePath(name), ec);
}

// Takes the mutex itself, and the mutex is not recursive, so a caller must not hold it.
bool SceneFiles::TemplateExists(const std::string& name) const {
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->inlineTemplates.count(name)) return true;
  }
  std::error_code ec;
  return ValidAssetName(name) && std::filesystem::is_regular_file(TemplatePath(name), ec);
}

// Looks for an inline text first, then for an unchanged cached parse, then reads the file. Throws
// SceneLoadError when the text cannot be read, is not JSON or lacks an "objects" array.
std::unique_ptr<ParsedScene> SceneFiles::Read(const std::string& name) const {
  auto parsed = std::make_unique<ParsedJson>();
  std::string text;
  {
    std::lock_guard lock(impl_->mutex);
    if (auto it = impl_->inlineScenes.find(name); it != impl_->inlineScenes.end()) {
      text = it->second;
      parsed->file = "scene '" + name + "'";
    }
  }
  std::optional<CachedScene> stamp;
  // An empty `file` means no inline scene was found.
  if (parsed->file.empty()) {
    if (!ValidAssetName(name)) throw SceneLoadError("scene name '" + name + "' is not a valid asset name");
    const std::filesystem::path path = ScenePath(name);
    parsed->file = path.string();
    std::error_code timeError, sizeError;
    // The stamp is taken before the text is read. If the file changes in between, the new text is
    // stored under the old stamp and the next Read parses again; the other order could keep old
    // text under a new stamp.
    CachedScene now{std::filesystem::last_write_time(path, timeError), std::filesystem::file_size(path, sizeError), {}};
    // Without both time and size there is no stamp, so the parse is not cached. A missing file
    // gets its error from ReadWholeFile.
    if (!timeError && !sizeError) {
      std::lock_guard lock(impl_->mutex);
      if (auto it = impl_->sceneCache.find(name);
          it != impl_->sceneCache.end() && it->second.written == now.written && it->second.size == now.size) {
        parsed->doc = it->second.doc;
        return parsed;
      }
      stamp = now;
    }
    text = ReadWholeFile(path);
  }
  auto doc = std::make_shared<json>();
  try {
    *doc = json::parse(text);
  } catch (const json::exception& e) {  // a syntax error, or a number too big for a double (1e999)
    throw SceneLoadError(parsed->file + ": not valid JSON: " + e.what());
  }
  // Checked before the document is cached or returned, because Build looks up "objects" without
  // asking again.
  if (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array())
    throw SceneLoadError(parsed->file + ": expected an object with an \"objects\" array");
  parsed->doc = doc;
  if (stamp) {
    stamp->doc = std::move(doc);
    std::lock_guard lock(impl_->mutex);
    impl_->sceneCache[name] = std::move(*stamp);
  }
  return parsed;
}

// `parsedBase` must come from Read; any other kind makes the cast throw std::bad_cast. When an
// object fails, those built before it are not removed here.
void SceneFiles::Build(const ParsedScene& parsedBase, Scene& scene) const {
  const auto& parsed = dynamic_cast<const ParsedJson&>(parsedBase);
  BuildContext ctx{parsed.file, &scene, impl_->registry, this, {}, {}, {}, {}};
  // Done before the first object is created, so an unknown top-level key leaves the scene
  // untouched.
  for (auto& [key, value] : parsed.doc->items()) {
    if (key != "objects") {
      ctx.where = "top level";
      Fail(ctx, "unknown field '" + key + "'");
    }
  }
  for (const json& node : (*parsed.doc)["objects"]) {
    // Applies to top-level objects, not to children. A skipped object registers no id, so no other
    // object in the file may refer to it. Entries that are not objects go on to BuildObject, which
    // reports them.
    if (!impl_->heldBack.empty() && node.is_object()) {
      auto t = node.find("template");
      if (t != node.end() && t->is_string() && t->get<std::string>() == impl_->heldBack) continue;
    }
    impl_->BuildObject(node, nullptr, ctx, "", *this);
  }
  ResolveFixups(ctx);
}

// Creates one object, or instantiates its template, then applies its own settings, its components
// and finally its children, by recursion. `parentPath` serves the error texts alone. Ids are
// registered on the way, while references stay queued for the caller to resolve.
GameObject* SceneFiles::Impl::BuildObject(const json& node, Transform* parent, BuildContext& ctx,
                                          const std::string& parentPath, const SceneFiles& self) {
  ctx.where = parentPath.empty() ? "top-level object" : "object '" + parentPath + "' child";
  // The counter belongs to Impl, not to the context, so it runs on across nested files. A
  // top-level template instance is level 1, the template's root level 2 and that root's child
  // level 3; level 100 is accepted and 101 fails.
  DepthGuard level(buildDepth);
  if (level.depth() > kDeepestHierarchy)
    Fail(ctx, "objects nest deeper than " + std::to_string(kDeepestHierarchy) + " levels");
  if (!node.is_object()) Fail(ctx, "expected an object");
  std::string name = node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>()
                                                                       : std::string("GameObject");
  std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  ctx.where = "object '" + path + "'";

  GameObject* object = nullptr;
  if (node.contains("template")) {
    if (!node["template"].is_string()) Fail(ctx, "template: expected a text");
    std::string templateName = node["template"].get<std::string>();
    if (!self.TemplateExists(templateName)) Fail(ctx, "no template named \"" + templateName + "\"");
    // The template is built with its own context and its references are bound before this returns.
    // Its inner ids are therefore unknown to this file; an "id" on the instance names the
    // template's root.
    object = self.InstantiateInto(templateName, *ctx.scene, parent);
    // Without this test the fallback name "GameObject" would replace the name the template gives
    // its root.
    if (node.contains("name")) object->name = name;
    // Made again from the object's final name, so that later errors show the name the object
    // really has.
    path = parentPath.empty() ? object->name : parentPath + "/" + object->name;
    ctx.where = "object '" + path + "'";
    // An instance cannot add components or children; those keys end here with an error.
    for (auto& [key, value] : node.items()) {
      if (key != "template" && key != "name" && key != "active" && key != "transform" && key != "id")
        Fail(ctx, "unknown field '" + key + "' (a template instance may set name, active, transform and id)");
    }
  } else {
    object = ctx.scene->CreateObject(name, parent);
  }
  RegisterId(node, object, object, ctx);

  const std::string objectWhere = "object '" + path + "'";
  for (auto& [key, value] : node.items()) {
    ctx.where = objectWhere;
    // These keys are dealt with before or after this loop, so they must not reach the
    // unknown-field error.
    if (key == "id" || key == "name" || key == "template" || key == "components" || key == "children") continue;
    if (key == "active") {
      if (!value.is_boolean()) Fail(ctx, "active: expected true or false");
      object->activeSelf_ = value.get<bool>();
      object->RefreshActiveInHierarchy();
    } else if (key == "layer") {
      // Compared as 64 bits before narrowing: 4294967296 cut to a 32-bit int would become 0 and
      // pass.
      if (!value.is_number_integer() || value.get<std::int64_t>() < 0 || value.get<std::int64_t>() > 31)
        Fail(ctx, "layer: expected a whole number 0..31");
      object->layer = value.get<int>();
    } else if (key == "tag") {
      if (!value.is_string()) Fail(ctx, "tag: expected a text");
      object->tag = value.get<std::string>();
    } else if (key == "transform") {
      ReadTransform(value, object->transform(), ctx);
    } else {
      Fail(ctx, "unknown field '" + key + "'");
    }
  }

  if (node.contains("components")) {
    if (!node["components"].is_array()) Fail(ctx, "components: expected an array");
    for (const json& c : node["components"]) {
      ctx.where = objectWhere;
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        Fail(ctx, "component: expected an object with a \"type\"");
      std::string type = c["type"].get<std::string>();
      const ComponentRegistry::Entry* entry = registry->Find(type);
      ctx.where = "object '" + path + "' component '" + type + "'";
      if (!entry) Fail(ctx, "unknown component type");
      // Created before its fields are read, so that queued references can keep the address of a
      // field in the real component.
      Component* component = entry->create(*object);
      RegisterId(c, component, object, ctx);
      for (auto& [field, value] : c.items()) {
        if (field == "type" || field == "id") continue;
        // Points at the key rather than building a text; Where() adds it if something fails.
        ctx.field = &field;
        // Handled ahead of the field table, so a component class cannot have a table field of this
        // name.
        if (field == "enabled") {
          auto* b = dynamic_cast<Behaviour*>(component);
          if (!b || !value.is_boolean()) Fail(ctx, "expected true or false on a behaviour");
          b->SetEnabled(value.get<bool>());
          continue;
        }
        JsonFieldReader reader(value, ctx);
        bool known;
        try {
          // False means the class has no such field. A bad value throws FieldError instead, which
          // gains its file, object, component and field in Fail.
          known = entry->readField(*component, field, reader);
        } catch (const FieldError& e) {
          Fail(ctx, e.what());
        }
        if (!known) Fail(ctx, "unknown field");
      }
      // Otherwise an error in the next component, such as an unknown type, would name a field of
      // this one.
      ctx.field = nullptr;
    }
  }

  if (node.contains("children")) {
    ctx.where = objectWhere;
    if (!node["children"].is_array()) Fail(ctx, "children: expected an array");
    // Children share this context, so ids and references work across the whole file.
    for (const json& child : node["children"]) BuildObject(child, &object->transform(), ctx, path, self);
  }
  return object;
}

// Returns the cached parse, or parses the inline text or else the file. Unlike scenes, a cached
// template is not compared with its file again; AddInlineTemplate is what drops an entry. The lock
// is released while reading and parsing.
std::shared_ptr<const TemplateDoc> SceneFiles::Impl::LoadTemplate(const std::string& name,
                                                                   const SceneFiles& self) const {
  std::string text;
  std::string file;
  {
    std::lock_guard lock(mutex);
    if (auto it = templateCache.find(name); it != templateCache.end()) return it->second;
    if (auto it = inlineTemplates.find(name); it != inlineTemplates.end()) {
      text = it->second;
      file = "template '" + name + "'";
    }
  }
  if (file.empty()) {
    if (!ValidAssetName(name)) throw SceneLoadError("template name '" + name + "' is not a valid asset name");
    file = self.TemplatePath(name).string();
    text = ReadWholeFile(self.TemplatePath(name));
  }
  auto doc = std::make_shared<TemplateDoc>();
  try {
    doc->doc = json::parse(text);
  } catch (const json::exception& e) {  // a syntax error, or a number too big for a double (1e999)
    throw SceneLoadError(file + ": not valid JSON: " + e.what());
  }
  if (!doc->doc.is_object()) throw SceneLoadError(file + ": expected one object");
  doc->file = std::move(file);
  // Reached after the checks above, so a template that failed is not cached and is tried afresh
  // next time.
  std::lock_guard lock(mutex);
  templateCache[name] = doc;
  return doc;
}

// Builds a template under `parent` and binds its references, but wakes nothing. Throws on failure,
// leaving any objects already made for the caller to handle.
GameObject* SceneFiles::InstantiateInto(const std::string& templateName, Scene& scene, Transform* parent) const {
  auto& chain = impl_->instantiating;
  // If A contains B and B contains A, the chain is [A, B] when A comes up again, and that throws.
  // Using one template twice side by side is fine, as its name is popped in between.
  if (std::find(chain.begin(), chain.end(), templateName) != chain.end()) {
    bool isInline;
    {
      std::lock_guard lock(impl_->mutex);
      isInline = impl_->inlineTemplates.count(templateName) > 0;
    }
    const std::string file = isInline ? "template '" + templateName + "'" : TemplatePath(templateName).string();
    throw SceneLoadError(file + ": template '" + templateName + "' contains itself");
  }
  chain.push_back(templateName);
  // Pops on a throw as well; a name left behind would make every later use of that template look
  // like a cycle.
  struct PopOnExit {
    std::vector<std::string>& chain;
    ~PopOnExit() { chain.pop_back(); }
  } pop{chain};
  // The local shared pointer keeps the document alive during the build, even if its cache entry is
  // replaced meanwhile.
  auto doc = impl_->LoadTemplate(templateName, *this);
  BuildContext ctx{doc->file, &scene, impl_->registry, this, {}, {}, {}, {}};
  GameObject* root = impl_->BuildObject(doc->doc, parent, ctx, "", *this);
  ResolveFixups(ctx);
  return root;
}

// Builds into the parent's scene, or the active scene when there is no parent or it has none. A
// build failure is logged and gives nullptr rather than an exception.
GameObject* SceneFiles::Instantiate(const std::string& templateName, Transform* parent,
                                    std::optional<Vector3> position, std::optional<Quaternion> rotation) const {
  Engine& engine = Context::Current().Get<Engine>();
  Scene& scene = parent && parent->gameObject().scene() ? *parent->gameObject().scene() : engine.activeScene();
  GameObject* root = nullptr;
  // The count before building is also the index of the first new object: with 12 objects present,
  // a failed build discards from index 12.
  const std::size_t firstNew = scene.objects().size();
  {
    Engine::BuildScope scope(engine);
    try {
      root = InstantiateInto(templateName, scene, parent);
    } catch (const std::exception& e) {
      Log::Error(std::string("Instantiate failed: ") + e.what());
      scene.DiscardUnwokenFrom(firstNew);
      return nullptr;
    }
    // Applied after the build, so it overrides the template's own transform, and before waking, so
    // components wake at their final place.
    if (position) root->transform().SetPosition(*position);
    if (rotation) root->transform().SetRotation(*rotation);
  }
  // Asked after the scope above has closed, so a build still running is an outer one; in that case
  // nothing is woken here.
  if (!engine.IsBuilding()) engine.WakeHierarchy(*root);
  return root;
}

// Shows `visit` each component field of a scene and of the templates it reaches, without creating
// objects. `named` is the work list: "template" keys and the fields' own readings add to it, and
// the loop at the end empties it. A held-back template is walked too.
void SceneFiles::VisitFields(const std::string& sceneName, const FieldVisitor& visit) const {
  std::vector<std::string> named;
  BuildContext ctx{"", nullptr, impl_->registry, this, {}, {}, {}, {}, &named};
  // A std::function, because a lambda cannot call itself by name. Malformed nodes and levels past
  // the limit are skipped silently.
  std::function<void(const json&, int)> walkObject = [&](const json& node, int depth) {
    if (depth > kDeepestHierarchy || !node.is_object()) return;
    if (auto t = node.find("template"); t != node.end() && t->is_string()) named.push_back(t->get<std::string>());
    if (auto components = node.find("components"); components != node.end() && components->is_array()) {
      for (const json& c : *components) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
        const std::string type = c["type"].get<std::string>();
        const ComponentRegistry::Entry* entry = impl_->registry->Find(type);
        for (auto& [field, value] : c.items()) {
          if (field == "type" || field == "id" || field == "enabled") continue;
          JsonFieldReader reader(value, ctx);
          visit(type, field, reader);
          // The field's own reading names its templates; a bad value is the real load's to report.
          try {
            // Reads into a scratch value that is gone afterwards. References queued this way hold
            // dead addresses, so this context must not be passed to ResolveFixups.
            if (entry) entry->probeField(field, reader);
          } catch (const std::exception&) {
          }
        }
      }
    }
    if (auto children = node.find("children"); children != node.end() && children->is_array()) {
      for (const json& child : *children) walkObject(child, depth + 1);
    }
  };
  try {
    auto parsed = Read(sceneName);
    for (const json& node : (*dynamic_cast<const ParsedJson&>(*parsed).doc)["objects"]) walkObject(node, 1);
  } catch (const std::exception&) {
    return;
  }
  std::set<std::string> walked;
  while (!named.empty()) {
    std::string name = std::move(named.back());
    named.pop_back();
    // Each name is walked once, which also ends cycles: if A names B and B names A, the second A
    // is dropped here.
    if (!walked.insert(name).second) continue;
    std::shared_ptr<const TemplateDoc> doc;
    try {
      doc = impl_->LoadTemplate(name, *this);
    } catch (const std::exception&) {
      // A template that cannot be loaded is passed over, and the others are still walked.
      continue;
    }
    walkObject(doc->doc, 1);
  }
}

// Uses the SceneFiles of the current context. Returns nullptr after logging, both when there is
// none and when the build fails, so callers must check the result.
GameObject* Instantiate(const TemplateRef& ref, Transform* parent) {
  SceneFiles* files = Context::FindInCurrent<SceneFiles>();
  if (!files) {
    Log::Error("Instantiate: no scene files are loaded");
    return nullptr;
  }
  return files->Instantiate(ref.name, parent);
}

// Sets position and rotation through SetPosition and SetRotation, not the local setters, even when
// a parent is given.
GameObject* Instantiate(const TemplateRef& ref, Vector3 position, Quaternion rotation, Transform* parent) {
  SceneFiles* files = Context::FindInCurrent<SceneFiles>();
  if (!files) {
    Log::Error("Instantiate: no scene files are loaded");
    return nullptr;
  }
  return files->Instantiate(ref.name, parent, position, rotation);
}

// The map is ordered by name, so the list comes out sorted.
std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> names;
  for (auto& [name, e] : entries_) names.push_back(name);
  return names;
}

namespace detail {
Color ParseHexColor(const std::string& text) {
  // Reads the two digits at i and i + 1 as one channel from 0 to 1. In "#FF8000", hex(1) is 255 /
  // 255 = 1, hex(3) is 128 / 255, about 0.5, and hex(5) is 0.
  auto hex = [&](std::size_t i) -> float {
    auto digit = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      throw FieldError("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    };
    return static_cast<float>(digit(text[i]) * 16 + digit(text[i + 1])) / 255.0f;
  };
  // Seven characters are '#' and three pairs, nine add an alpha pair. This must come before hex(),
  // which does not check its index. Without the alpha pair the colour is opaque.
  if (text.size() != 7 && text.size() != 9) throw FieldError("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
  if (text[0] != '#') throw FieldError("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
  return {hex(1), hex(3), hex(5), text.size() == 9 ? hex(7) : 1.0f};
}
}  // namespace detail

}  // namespace wc
