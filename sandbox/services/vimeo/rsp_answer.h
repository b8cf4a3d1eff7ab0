// rsp_answer.h - answers of the REST API in rsp XML or, asked with format=json, in its JSON form:
// stat "ok" with content, or stat "fail" with an err element carrying code, msg and expl.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sandbox/hostile_values.h"
#include "sandbox/server/http_server.h"

namespace onlineupload::sandbox::vimeo {

struct RestError {
  int code;
  const char* message;
};

inline constexpr RestError kVideoNotFound{1, "Video not found"};
inline constexpr RestError kNotOwner{2, "Not the owner"};
inline constexpr RestError kMissingSignature{97, "Missing signature"};
inline constexpr RestError kInsufficientPermissions{99, "Insufficient permissions"};
inline constexpr RestError kInvalidFormat{111, "Invalid format"};
inline constexpr RestError kInvalidMethod{112, "Invalid method"};
inline constexpr RestError kInvalidConsumerKey{301, "Invalid consumer key"};
inline constexpr RestError kInvalidToken{302, "Invalid / expired token"};
inline constexpr RestError kInvalidSignature{303, "Invalid signature"};
inline constexpr RestError kInvalidNonce{304, "Invalid nonce"};
inline constexpr RestError kInvalidTimestamp{304, "Invalid timestamp"};
inline constexpr RestError kInvalidSignatureMethod{305, "Invalid signature method"};
inline constexpr RestError kMissingParameter{307, "Missing required parameter"};
inline constexpr RestError kInvalidParameter{308, "Invalid parameter"};
inline constexpr RestError kInvalidTicket{702, "Invalid ticket"};
inline constexpr RestError kUploadIncomplete{709, "The file for this ticket has not arrived whole"};
inline constexpr RestError kFileTooLarge{710, "The file is larger than the ticket allows"};

enum class RspFormat { kXml, kJson };

// One element of an answer. JSON writes it as a string when it has only text, else as an object
// of its attributes, its children and its text as "_content".
struct RspElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // in order, not escaped
  std::string text;
  std::vector<RspElement> children;
  bool listed = false;  // one of a list: JSON gathers it with its namesakes in an array
};

// The format the request's "format" parameter names (XML without one); nullopt for a format the
// API does not write.
std::optional<RspFormat> RequestedFormat(const Request& request);

// 200 with stat "ok" and content; values in the hostile mode's forms (AnswerXmlText and
// AnswerJsonString) when hostile is on.
Response RspOk(RspFormat format, const HostileValues& hostile,
               const std::vector<RspElement>& content = {});
// 200 with stat "fail" and the error.
Response RspFail(const RestError& error, const std::string& explanation,
                 RspFormat format = RspFormat::kXml);

}  // namespace onlineupload::sandbox::vimeo
