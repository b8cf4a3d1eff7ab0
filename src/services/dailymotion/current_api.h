// current_api.h - one call to today's Dailymotion API: the form bodies, Bearer authorization, the
// JSON answers and errors, and the sign of an expired access token.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/service_call.h"
#include "platform/json.h"

namespace onlineupload::dailymotion::current {

// An application/x-www-form-urlencoded body (or query): every value's UTF-8 bytes but the
// unreserved characters percent-encoded, so no value can add a parameter.
class FormText {
 public:
  FormText& Add(std::string_view name, std::string_view utf8Value);
  FormText& Add(std::string_view name, std::u16string_view value);
  const std::string& Text() const { return text; }

 private:
  std::string text;
};

// POST /oauth/token with a form body.
ServiceAnswer CallTokenEndpoint(const FormText& form,
                                std::shared_ptr<platform::HttpCancellation> cancellation);

// verb target on the API host with "Authorization: Bearer token" and, when form is given, a form
// body; not sent (an empty answer) when the token holds a CR, LF or zero byte.
ServiceAnswer CallWithToken(std::string_view verb, std::string_view target, std::string_view token,
                            const FormText* form,
                            std::shared_ptr<platform::HttpCancellation> cancellation);

// A call refused because its access token expired: 400, 401 or 403 with error="expired_token" in
// WWW-Authenticate. Nothing was done, so the call may be made again with a fresh token.
bool TokenExpired(const ServiceAnswer& answer);

// The answer's JSON object when the call succeeded: sent, a 2xx status, and an object without
// an "error" member; nothing for a refusal or a malformed answer.
std::optional<platform::JsonValue> SuccessObject(const ServiceAnswer& answer);

}  // namespace onlineupload::dailymotion::current
