// rest_api.cpp - the REST API at /api/rest/v2: every call signed with an access token, the method
// named by the "method" parameter, answers and errors in rsp XML or, with format=json, in JSON.
#include "sandbox/services/vimeo/rest_api.h"

#include <string_view>

#include "sandbox/services/vimeo/rest_call.h"
#include "sandbox/services/vimeo/rest_upload.h"
#include "sandbox/services/vimeo/rest_video_info.h"
#include "sandbox/services/vimeo/rest_videos.h"
#include "sandbox/services/vimeo/rsp_answer.h"
#include "sandbox/services/vimeo/vimeo_settings.h"

namespace onlineupload::sandbox::vimeo {
namespace {

using Method = Response (*)(const RestCall&);

struct MethodEntry {
  std::string_view name;
  Method method;
  bool writes;  // needs a token with write permission
};

constexpr MethodEntry kMethods[] = {
    {"vimeo.videos.upload.getQuota", GetQuota, false},
    {"vimeo.videos.upload.getTicket", GetTicket, true},
    {"vimeo.videos.upload.complete", CompleteUpload, true},
    {"vimeo.videos.setTitle", SetTitle, true},
    {"vimeo.videos.setDescription", SetDescription, true},
    {"vimeo.videos.addTags", AddTags, true},
    {"vimeo.videos.setPrivacy", SetPrivacy, true},
    {"vimeo.videos.getInfo", GetInfo, false},
};

const MethodEntry* FindMethod(std::string_view name) {
  for (const MethodEntry& entry : kMethods) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

Response NotFound(const std::string& explanation, RspFormat format) {
  Response response = RspFail(kInvalidMethod, explanation, format);
  response.status = 404;
  return response;
}

}  // namespace

std::optional<Response> RestApi(const Request& request, ServiceContext& context,
                                OAuthVerifier& verifier, TicketTable& tickets) {
  if (!request.path.starts_with("/api/")) return std::nullopt;
  const std::optional<RspFormat> asked = RequestedFormat(request);
  const RspFormat format = asked.value_or(RspFormat::kXml);
  if (request.path != kRestPath && request.path != std::string(kRestPath) + "/")
    return NotFound("The API has no endpoint " + request.path + ".", format);
  if (!asked) return RspFail(kInvalidFormat, "The API answers in xml or json.");
  if (request.method != "GET" && request.method != "POST")
    return RspFail(kInvalidParameter, "Methods are called with GET or POST.", format);
  OAuthRefusal refusal;
  const auto verified = verifier.Verify(request, TokenKind::kAccessToken, context, &refusal);
  if (!verified) return RspFail(refusal.error, refusal.explanation, format);
  const std::string* name = verified->Find("method");
  if (name == nullptr || verified->Count("method") != 1)
    return RspFail(kInvalidMethod, "Name exactly one method.", format);
  const MethodEntry* entry = FindMethod(*name);
  if (entry == nullptr) return RspFail(kInvalidMethod, "There is no method " + *name + ".", format);
  const auto account = context.store.FindAccount(kServiceName, verified->token->accountId);
  if (!account) return RspFail(kInvalidToken, "The user of this token no longer exists.", format);
  const std::string& permission = verified->token->scope;
  if (entry->writes && permission != "write" && permission != "delete")
    return RspFail(kInsufficientPermissions, "This method needs write permission.", format);
  return entry->method(RestCall{*verified, *account, context, tickets, format});
}

}  // namespace onlineupload::sandbox::vimeo
