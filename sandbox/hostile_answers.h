// hostile_answers.h - how the sandbox's answers carry a value: in the normal mode in the answer
// format's own escaping, in the hostile mode so that a reader taking the text as it stands gets
// every hostile byte.
#pragma once

#include <string>
#include <string_view>

#include "sandbox/hostile_values.h"

namespace onlineupload::sandbox {

// A JSON string with its quotes: JsonString in the normal mode; in the hostile mode only the
// quote and the backslash are escaped and control bytes stand as they are.
std::string AnswerJsonString(const HostileValues& hostile, std::string_view value);

// XML text or attribute content: EscapeHtml in the normal mode; in the hostile mode control
// bytes also as character references, so that a parser keeps CR and LF in attributes.
std::string AnswerXmlText(const HostileValues& hostile, std::string_view value);

// An XML attribute: a blank, name, "=" and the quoted AnswerXmlText of value.
std::string AnswerAttribute(const HostileValues& hostile, std::string_view name,
                            std::string_view value);

// A value in an address the sandbox hands out (a redirect's code or verifier): as it is in the
// normal mode (the values are URL-safe there); percent-encoded in the hostile mode, so the
// address stays one address whatever the value holds.
std::string AnswerAddressValue(const HostileValues& hostile, std::string_view value);

}  // namespace onlineupload::sandbox
