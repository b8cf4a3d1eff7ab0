// json.h - JSON values: built member by member and serialised, or parsed and read by member path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace onlineupload::platform {

// One JSON value of any kind. Texts are UTF-8. A path names a member of an object by its name and
// an element of an array by its decimal index, with dots between: "error.errors.0.reason" (a
// member whose name holds a dot cannot be reached by path).
class JsonValue {
 public:
  JsonValue();  // null
  ~JsonValue();
  JsonValue(const JsonValue& other);
  JsonValue(JsonValue&& other);
  JsonValue& operator=(const JsonValue& other);
  JsonValue& operator=(JsonValue&& other) noexcept;

  static JsonValue Object();
  static JsonValue Array();
  static JsonValue String(std::string_view text);
  static JsonValue Integer(int64_t value);
  static JsonValue Real(double value);
  static JsonValue Bool(bool value);

  // Sets an object's member (replacing one of that name); an array gets an element at its end.
  // Either turns a null value into an object or an array first; on any other kind it does nothing.
  JsonValue& Set(std::string_view name, JsonValue value);
  JsonValue& Append(JsonValue value);

  // The compact JSON text. Text that is not valid UTF-8 is written with U+FFFD in its place.
  std::string Serialise() const;

  // Reading: nothing when the path leads nowhere or the value there is of another kind. An
  // integer is a number without fraction that fits 64 bits; RealAt reads any number.
  std::optional<JsonValue> At(std::string_view path) const;
  std::optional<std::string> StringAt(std::string_view path) const;
  std::optional<int64_t> IntegerAt(std::string_view path) const;
  std::optional<double> RealAt(std::string_view path) const;
  std::optional<bool> BoolAt(std::string_view path) const;
  // Elements of the array, or members of the object, at path; nothing for another kind.
  std::optional<size_t> SizeAt(std::string_view path) const;
  bool IsNull() const;

  struct Node;

 private:
  explicit JsonValue(std::unique_ptr<Node> node);
  std::unique_ptr<Node> node;
  friend std::optional<JsonValue> ParseJson(std::string_view text);
};

// The value of a whole JSON text (nothing but white space around it); nothing when the text is
// not JSON, not UTF-8, or nested deeper than kMaxJsonDepth.
std::optional<JsonValue> ParseJson(std::string_view text);

inline constexpr size_t kMaxJsonDepth = 256;

}  // namespace onlineupload::platform
