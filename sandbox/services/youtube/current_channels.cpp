// current_channels.cpp - channels.list of today's data API: the signed-in user's channel.
#include "sandbox/services/youtube/current_channels.h"

#include "sandbox/services/youtube/current_access.h"
#include "sandbox/services/youtube/current_api_call.h"
#include "sandbox/services/youtube/current_errors.h"
#include "sandbox/services/youtube/youtube_settings.h"

namespace onlineupload::sandbox::youtube {
namespace {

constexpr uint32_t kUnverifiedLengthLimit = 900;

nlohmann::json Channel(const Account& account, const std::set<std::string>& parts) {
  nlohmann::json channel = {{"kind", "youtube#channel"}, {"etag", NewEtag()}, {"id", account.id}};
  if (parts.count("snippet")) {
    channel["snippet"] = {{"title", account.name},
                          {"description", ""},
                          {"customUrl", "@" + UserNameOf(account)},
                          {"publishedAt", "2012-04-01T09:00:00Z"},
                          {"localized", {{"title", account.name}, {"description", ""}}}};
  }
  if (parts.count("status")) {
    channel["status"] = {
        {"privacyStatus", "public"},
        {"isLinked", true},
        {"longUploadsStatus",
         account.uploadLengthLimit > kUnverifiedLengthLimit ? "allowed" : "eligible"},
        {"madeForKids", false}};
  }
  if (parts.count("contentDetails"))
    channel["contentDetails"] = {
        {"relatedPlaylists", {{"likes", ""}, {"uploads", "UU" + account.id.substr(2)}}}};
  return channel;
}

}  // namespace

Response ListChannels(const Request& request, ServiceContext& context) {
  if (request.method != "GET") return ApiError(405, "methodNotAllowed", "Method Not Allowed");
  Response refusal;
  const FormFields query = QueryOf(request);
  const auto parts =
      PartsOf(query, {"id", "snippet", "status", "contentDetails", "statistics"}, &refusal);
  if (!parts) return refusal;
  const auto account = CurrentApiUser(request, context, ApiNeed::kRead, &refusal);
  if (!account) return refusal;
  const std::string* mine = query.Find("mine");
  const std::string* id = query.Find("id");
  if ((mine == nullptr) == (id == nullptr))
    return ApiError(400, "incompatibleParameters",
                    "Exactly one of the filters mine, id, forHandle, forUsername is expected.",
                    "youtube.parameter");
  nlohmann::json items = nlohmann::json::array();
  if ((mine != nullptr && *mine == "true") || (id != nullptr && *id == account->id))
    items.push_back(Channel(*account, *parts));
  return ResourceAnswer({{"kind", "youtube#channelListResponse"},
                         {"etag", NewEtag()},
                         {"pageInfo", {{"totalResults", items.size()}, {"resultsPerPage", 5}}},
                         {"items", items}});
}

}  // namespace onlineupload::sandbox::youtube
