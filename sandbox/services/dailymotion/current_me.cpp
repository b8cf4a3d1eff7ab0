// current_me.cpp - GET /me on today's API: the signed-in account's fields.
#include "sandbox/services/dailymotion/current_me.h"

#include "sandbox/services/dailymotion/api_access.h"
#include "sandbox/services/dailymotion/api_answers.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::dailymotion {
namespace {

// The account name as a user name: lower case, letters and digits only.
std::string UserName(const std::string& name) {
  std::string user;
  for (char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) user += c;
    if (c >= 'A' && c <= 'Z') user += static_cast<char>(c - 'A' + 'a');
  }
  return user;
}

}  // namespace

Response CurrentMe(const Request& request, ServiceContext& context) {
  if (request.method != "GET") return ApiError(400, "invalid_method", "/me answers GET requests.");
  Response refusal;
  const auto parameters = ApiParameters(request, &refusal);
  if (!parameters) return refusal;
  const auto caller = AuthenticatedCaller(request, *parameters, context, false, &refusal);
  if (!caller) return refusal;
  std::string json;
  for (const std::string& field : RequestedFields(*parameters, "id,screenname")) {
    std::string value;
    if (field == "id")
      value = caller->account.id;
    else if (field == "screenname")
      value = caller->account.name;
    else if (field == "username")
      value = UserName(caller->account.name);
    else
      return ApiError(400, "invalid_parameter", "Unknown field: `" + field + "'.");
    json += (json.empty() ? "" : ",") + JsonString(field) + ":" + JsonString(value);
  }
  return ApiAnswer("{" + json + "}");
}

}  // namespace onlineupload::sandbox::dailymotion
