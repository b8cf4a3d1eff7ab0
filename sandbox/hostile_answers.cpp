// hostile_answers.cpp - how the sandbox's answers carry a value in the normal and the hostile mode.
#include "sandbox/hostile_answers.h"

#include "sandbox/web_text.h"

namespace onlineupload::sandbox {

// Writes values into JSON, XML and addresses, choosing the escaping by whether the hostile mode is
// on. Here the hostile branch escapes just what would end the string early or start an escape, so
// other bytes reach the reader raw.
std::string AnswerJsonString(const HostileValues& hostile, std::string_view value) {
  if (!hostile.On()) return JsonString(value);
  std::string json = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') json += '\\';
    json += c;
  }
  return json + "\"";
}

std::string AnswerXmlText(const HostileValues& hostile, std::string_view value) {
  if (!hostile.On()) return EscapeHtml(value);
  std::string escaped;
  for (char c : value) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and count as a control
    // byte.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
      escaped += "&#" + std::to_string(byte) + ";";
    } else {
      escaped += EscapeHtml(std::string_view(&c, 1));
    }
  }
  return escaped;
}

std::string AnswerAttribute(const HostileValues& hostile, std::string_view name,
                            std::string_view value) {
  return " " + std::string(name) + "=\"" + AnswerXmlText(hostile, value) + "\"";
}

std::string AnswerAddressValue(const HostileValues& hostile, std::string_view value) {
  return hostile.On() ? PercentEncode(value) : std::string(value);
}

}  // namespace onlineupload::sandbox
