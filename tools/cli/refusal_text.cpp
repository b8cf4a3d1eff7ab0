// refusal_text.cpp - what a refusing service said, for people: the message of its JSON error.
#include "refusal_text.h"

#include <nlohmann/json.hpp>

namespace cli {
namespace {

constexpr size_t kMaxText = 300;

using Json = nlohmann::json;

std::string Text(const Json& value) { return value.is_string() ? value.get<std::string>() : ""; }

// The word or number that names the error beside its message, in parentheses; empty when none.
std::string Detail(const Json& object, const char* codeName) {
  const Json* errors = object.contains("errors") ? &object["errors"] : nullptr;
  if (errors != nullptr && errors->is_array() && !errors->empty() && errors->front().is_object() &&
      !Text(errors->front().value("reason", Json())).empty())
    return " (" + Text(errors->front()["reason"]) + ")";
  const Json code = object.value(codeName, Json());
  return code.is_number_integer() ? " (code " + std::to_string(code.get<long long>()) + ")" : "";
}

// Keeps a message on one line and short, whatever the service put in it.
std::string Printable(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  return text.size() > kMaxText ? text.substr(0, kMaxText) + "..." : text;
}

}  // namespace

std::string RefusalText(const std::string& response) {
  const Json answer = Json::parse(response, nullptr, false);
  if (!answer.is_object() || !answer.contains("error")) return "";
  const Json& error = answer["error"];
  if (error.is_object() && !Text(error.value("message", Json())).empty())
    return Printable(Text(error["message"]) + Detail(error, "code"));
  if (!Text(error).empty()) return Printable(Text(error) + Detail(answer, "error_code"));
  return "";
}

}  // namespace cli
