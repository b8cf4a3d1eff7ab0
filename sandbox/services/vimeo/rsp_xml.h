// rsp_xml.h - answers in the REST API's rsp XML: stat="ok" with content, or stat="fail" with an
// err element carrying code, msg and expl.
#pragma once

#include <string>
#include <string_view>

#include "sandbox/server/http_server.h"

namespace onlineupload::sandbox::vimeo {

struct RestError {
  int code;
  const char* message;
};

inline constexpr RestError kVideoNotFound{1, "Video not found"};
inline constexpr RestError kNotOwner{2, "Not the owner"};
inline constexpr RestError kInvalidSignature{96, "Invalid signature"};
inline constexpr RestError kMissingSignature{97, "Missing signature"};
inline constexpr RestError kInvalidToken{98, "Login failed / Invalid auth token"};
inline constexpr RestError kInsufficientPermissions{99, "Insufficient permissions"};
inline constexpr RestError kInvalidConsumerKey{301, "Invalid consumer key"};
inline constexpr RestError kInvalidNonce{303, "Invalid nonce"};
inline constexpr RestError kInvalidTimestamp{304, "Invalid timestamp"};
inline constexpr RestError kInvalidSignatureMethod{305, "Invalid signature method"};
inline constexpr RestError kMissingParameter{307, "Missing required parameter"};
inline constexpr RestError kInvalidParameter{308, "Invalid parameter"};
inline constexpr RestError kMethodNotFound{900, "Method not found"};
inline constexpr RestError kInvalidTicket{702, "Invalid ticket"};
inline constexpr RestError kUploadIncomplete{709, "The file for this ticket has not arrived whole"};
inline constexpr RestError kFileTooLarge{710, "The file is larger than the ticket allows"};

// ` name="value"` with the value escaped for XML.
std::string XmlAttribute(std::string_view name, std::string_view value);

// 200 <rsp generated_in=".." stat="ok">content</rsp>.
Response RspOk(const std::string& content = "");
// 200 <rsp generated_in=".." stat="fail"><err code=".." expl=".." msg=".."/></rsp>.
Response RspFail(const RestError& error, const std::string& explanation);

}  // namespace onlineupload::sandbox::vimeo
