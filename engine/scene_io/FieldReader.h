#pragma once
// One value of a scene file, as a component's field table sees it. Errors throw FieldError with a short
// reason ("expected a number"); the loader adds the file, object, component and field.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace wc {

class Object;
class GameObject;

class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FieldReader {
 public:
  virtual ~FieldReader() = default;
  virtual bool IsNull() const = 0;
  virtual bool IsString() const = 0;
  virtual bool IsArray() const = 0;
  virtual bool ReadBool() const = 0;
  virtual std::int64_t ReadInt() const = 0;
  virtual double ReadNumber() const = 0;
  virtual std::string ReadString() const = 0;
  virtual std::size_t ArraySize() const = 0;
  virtual std::unique_ptr<FieldReader> Element(std::size_t index) const = 0;

  // A reference {"ref": id} to an object or component of the same file, bound once the whole file is read.
  // `bind` gets the object with that id (or the object of the component with that id) and the component, if
  // the id names one; it returns an error text when the target does not fit the field.
  using Binder = std::function<std::string(GameObject* object, Object* target)>;
  virtual void ReadReference(Binder bind) const = 0;
  // Checks that a template of this name exists.
  virtual void CheckTemplate(const std::string& name) const = 0;
};

}  // namespace wc
