// json.cpp - JSON values over nlohmann-json, the same on both backends.
#include "platform/json.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

namespace onlineupload::platform {

struct JsonValue::Node {
  nlohmann::json value;
};

namespace {

using Json = nlohmann::json;

std::optional<size_t> ArrayIndex(std::string_view segment) {
  if (segment.empty() || segment.size() > 9 || (segment.size() > 1 && segment[0] == '0'))
    return std::nullopt;
  size_t index = 0;
  for (char c : segment) {
    if (c < '0' || c > '9') return std::nullopt;
    index = index * 10 + static_cast<size_t>(c - '0');
  }
  return index;
}

// The value at path below root, or null when the path leads nowhere.
const Json* Find(const Json& root, std::string_view path) {
  const Json* here = &root;
  if (path.empty()) return here;
  while (true) {
    const size_t dot = path.find('.');
    const std::string_view segment = path.substr(0, dot);
    if (here->is_object()) {
      const auto member = here->find(segment);
      if (member == here->end()) return nullptr;
      here = &*member;
    } else if (here->is_array()) {
      const std::optional<size_t> index = ArrayIndex(segment);
      if (!index || *index >= here->size()) return nullptr;
      here = &(*here)[*index];
    } else {
      return nullptr;
    }
    if (dot == std::string_view::npos) return here;
    path.remove_prefix(dot + 1);
  }
}

// Whether the text's arrays and objects nest no deeper than kMaxJsonDepth (strings skipped).
bool NestingWithinLimit(std::string_view text) {
  size_t depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

}  // namespace

JsonValue::JsonValue() : node(std::make_unique<Node>()) {}
JsonValue::JsonValue(std::unique_ptr<Node> node) : node(std::move(node)) {}
JsonValue::~JsonValue() = default;
JsonValue::JsonValue(const JsonValue& other) : node(std::make_unique<Node>(*other.node)) {}
// A value moved from is left a valid value (null, or the one it was swapped with).
JsonValue::JsonValue(JsonValue&& other) : node(std::make_unique<Node>()) {
  node->value.swap(other.node->value);
}
JsonValue& JsonValue::operator=(const JsonValue& other) {
  if (this != &other) node = std::make_unique<Node>(*other.node);
  return *this;
}
JsonValue& JsonValue::operator=(JsonValue&& other) noexcept {
  node->value.swap(other.node->value);
  return *this;
}

JsonValue JsonValue::Object() { return JsonValue(std::make_unique<Node>(Node{Json::object()})); }
JsonValue JsonValue::Array() { return JsonValue(std::make_unique<Node>(Node{Json::array()})); }
JsonValue JsonValue::String(std::string_view text) {
  return JsonValue(std::make_unique<Node>(Node{Json(std::string(text))}));
}
JsonValue JsonValue::Integer(int64_t value) {
  return JsonValue(std::make_unique<Node>(Node{Json(value)}));
}
JsonValue JsonValue::Real(double value) {
  return JsonValue(std::make_unique<Node>(Node{Json(value)}));
}
JsonValue JsonValue::Bool(bool value) {
  return JsonValue(std::make_unique<Node>(Node{Json(value)}));
}

JsonValue& JsonValue::Set(std::string_view name, JsonValue value) {
  if (node->value.is_null()) node->value = Json::object();
  if (node->value.is_object()) node->value[std::string(name)] = std::move(value.node->value);
  return *this;
}

JsonValue& JsonValue::Append(JsonValue value) {
  if (node->value.is_null()) node->value = Json::array();
  if (node->value.is_array()) node->value.push_back(std::move(value.node->value));
  return *this;
}

std::string JsonValue::Serialise() const {
  return node->value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<JsonValue> JsonValue::At(std::string_view path) const {
  const Json* found = Find(node->value, path);
  if (found == nullptr) return std::nullopt;
  return JsonValue(std::make_unique<Node>(Node{*found}));
}

std::optional<std::string> JsonValue::StringAt(std::string_view path) const {
  const Json* found = Find(node->value, path);
  if (found == nullptr || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::optional<int64_t> JsonValue::IntegerAt(std::string_view path) const {
  const Json* found = Find(node->value, path);
  if (found == nullptr) return std::nullopt;
  if (found->is_number_unsigned()) {
    const uint64_t value = found->get<uint64_t>();
    if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(value);
  }
  if (found->is_number_integer()) return found->get<int64_t>();
  return std::nullopt;
}

std::optional<double> JsonValue::RealAt(std::string_view path) const {
  const Json* found = Find(node->value, path);
  if (found == nullptr || !found->is_number()) return std::nullopt;
  return found->get<double>();
}

std::optional<bool> JsonValue::BoolAt(std::string_view path) const {
  const Json* found = Find(node->value, path);
  if (found == nullptr || !found->is_boolean()) return std::nullopt;
  return found->get<bool>();
}

std::optional<size_t> JsonValue::SizeAt(std::string_view path) const {
  const Json* found = Find(node->value, path);
  if (found == nullptr || !(found->is_array() || found->is_object())) return std::nullopt;
  return found->size();
}

bool JsonValue::IsNull() const { return node->value.is_null(); }

std::optional<JsonValue> ParseJson(std::string_view text) {
  if (!NestingWithinLimit(text)) return std::nullopt;
  Json value = Json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return JsonValue(std::make_unique<JsonValue::Node>(JsonValue::Node{std::move(value)}));
}

}  // namespace onlineupload::platform
