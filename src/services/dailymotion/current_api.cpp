// current_api.cpp - one call to today's Dailymotion API: the form bodies, Bearer authorization, the
// JSON answers and errors, and the sign of an expired access token.
#include "services/dailymotion/current_api.h"

#include "net/header_value.h"
#include "platform/codepage.h"
#include "services/dailymotion/dailymotion_settings.h"
#include "util/unreserved_encoding.h"

namespace onlineupload::dailymotion::current {
namespace {

constexpr std::string_view kFormType = "Content-Type: application/x-www-form-urlencoded\n";
constexpr std::string_view kAcceptJson = "Accept: application/json\n";
constexpr const char* kChallengeHeader = "WWW-Authenticate";

ServiceAnswer Call(std::string_view verb, std::string_view target, std::string headers,
                   const FormText* form, std::shared_ptr<platform::HttpCancellation> cancellation) {
  ServiceCall call;
  call.host = kApiHost;
  call.port = 443;
  call.verb = verb;
  call.path = target;
  call.headers = std::string(kAcceptJson) + headers;
  if (form != nullptr) {
    call.headers += kFormType;
    call.body = form->Text();
  }
  call.cancellation = std::move(cancellation);
  call.answerHeaders = {kChallengeHeader};
  return PerformServiceCall(call);
}

}  // namespace

FormText& FormText::Add(std::string_view name, std::string_view utf8Value) {
  if (!text.empty()) text += '&';
  text.append(EncodeUnreservedBytes(name)).append("=").append(EncodeUnreservedBytes(utf8Value));
  return *this;
}

FormText& FormText::Add(std::string_view name, std::u16string_view value) {
  return Add(name, platform::ConvertWideToUtf8(value));
}

ServiceAnswer CallTokenEndpoint(const FormText& form,
                                std::shared_ptr<platform::HttpCancellation> cancellation) {
  return Call("POST", "/oauth/token", "", &form, std::move(cancellation));
}

ServiceAnswer CallWithToken(std::string_view verb, std::string_view target, std::string_view token,
                            const FormText* form,
                            std::shared_ptr<platform::HttpCancellation> cancellation) {
  if (token.empty() || !CanStandInHeaderLine(token)) return ServiceAnswer{};
  return Call(verb, target, "Authorization: Bearer " + std::string(token) + "\n", form,
              std::move(cancellation));
}

bool TokenExpired(const ServiceAnswer& answer) {
  if (answer.statusCode != 400 && answer.statusCode != 401 && answer.statusCode != 403)
    return false;
  const auto challenge = answer.headers.find(kChallengeHeader);
  return challenge != answer.headers.end() &&
         challenge->second.find("error=\"expired_token\"") != std::string::npos;
}

std::optional<platform::JsonValue> SuccessObject(const ServiceAnswer& answer) {
  if (!answer.sent || answer.statusCode < 200 || answer.statusCode > 299) return std::nullopt;
  std::optional<platform::JsonValue> json = platform::ParseJson(answer.body);
  if (!json || !json->SizeAt("") || json->At("error")) return std::nullopt;
  return json;
}

}  // namespace onlineupload::dailymotion::current
