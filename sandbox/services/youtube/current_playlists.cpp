// current_playlists.cpp - playlists.list (mine, paged) and playlists.insert of today's data API.
#include "sandbox/services/youtube/current_playlists.h"

#include <chrono>

#include "sandbox/services/youtube/current_access.h"
#include "sandbox/services/youtube/current_api_call.h"
#include "sandbox/services/youtube/current_errors.h"

namespace onlineupload::sandbox::youtube {
namespace {

constexpr size_t kDefaultPageSize = 5;
constexpr size_t kLargestPageSize = 50;
constexpr const char* kPageTokenPrefix = "CAUQAA";

nlohmann::json Resource(const CurrentPlaylist& playlist, const std::string& channelTitle,
                        const std::set<std::string>& parts) {
  nlohmann::json resource = {
      {"kind", "youtube#playlist"}, {"etag", NewEtag()}, {"id", playlist.id}};
  if (parts.count("snippet")) {
    resource["snippet"] = {
        {"publishedAt", playlist.publishedAt},
        {"channelId", playlist.channelId},
        {"title", playlist.title},
        {"description", playlist.description},
        {"channelTitle", channelTitle},
        {"localized", {{"title", playlist.title}, {"description", playlist.description}}}};
  }
  if (parts.count("status")) resource["status"] = {{"privacyStatus", playlist.privacyStatus}};
  if (parts.count("contentDetails"))
    resource["contentDetails"] = {{"itemCount", playlist.items.size()}};
  return resource;
}

std::optional<size_t> Number(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  return value;
}

Response List(const Request& request, const Account& account, const CurrentPlaylistBook& book,
              const std::set<std::string>& parts) {
  const FormFields query = QueryOf(request);
  const std::string* mine = query.Find("mine");
  if (mine == nullptr || *mine != "true")
    return ApiError(400, "missingRequiredParameter", "No filter selected. Expected one of: mine",
                    "youtube.parameter");
  size_t pageSize = kDefaultPageSize;
  if (const std::string* max = query.Find("maxResults")) {
    const auto value = Number(*max);
    if (!value || *value > kLargestPageSize)
      return ApiError(400, "invalidValue", "Invalid value for maxResults", "youtube.parameter");
    pageSize = *value;
  }
  size_t start = 0;
  if (const std::string* token = query.Find("pageToken")) {
    const std::string prefix = kPageTokenPrefix;
    const auto value = token->starts_with(prefix)
                           ? Number(std::string_view(*token).substr(prefix.size()))
                           : std::nullopt;
    if (!value)
      return ApiError(400, "invalidPageToken", "The page token is invalid.", "youtube.parameter");
    start = *value;
  }
  const std::vector<CurrentPlaylist> playlists = book.OfChannel(account.id);
  nlohmann::json items = nlohmann::json::array();
  for (size_t i = start; i < playlists.size() && i < start + pageSize; ++i)
    items.push_back(Resource(playlists[i], account.name, parts));
  nlohmann::json answer = {
      {"kind", "youtube#playlistListResponse"},
      {"etag", NewEtag()},
      {"pageInfo", {{"totalResults", playlists.size()}, {"resultsPerPage", pageSize}}},
      {"items", items}};
  if (start + pageSize < playlists.size())
    answer["nextPageToken"] = kPageTokenPrefix + std::to_string(start + pageSize);
  if (start > 0)
    answer["prevPageToken"] =
        kPageTokenPrefix + std::to_string(start > pageSize ? start - pageSize : 0);
  return ResourceAnswer(answer);
}

Response Insert(const Request& request, ServiceContext& context, const Account& account,
                CurrentPlaylistBook& book, const std::set<std::string>& parts) {
  Response refusal;
  const auto body = JsonBody(request.body, &refusal);
  if (!body) return refusal;
  const nlohmann::json* title = nullptr;
  if (body->contains("snippet") && (*body)["snippet"].is_object() &&
      (*body)["snippet"].contains("title"))
    title = &(*body)["snippet"]["title"];
  if (!parts.count("snippet") || title == nullptr || !title->is_string() ||
      title->get<std::string>().empty())
    return ApiError(400, "playlistTitleRequired", "The playlist title is required.",
                    "youtube.playlist");
  CurrentPlaylist playlist;
  playlist.channelId = account.id;
  playlist.title = title->get<std::string>();
  playlist.description = body->value("/snippet/description"_json_pointer, "");
  playlist.privacyStatus = parts.count("status")
                               ? body->value("/status/privacyStatus"_json_pointer, "private")
                               : "private";
  if (playlist.privacyStatus != "private" && playlist.privacyStatus != "public" &&
      playlist.privacyStatus != "unlisted")
    return ApiError(400, "invalidPlaylistSnippet", "Invalid privacy status.", "youtube.playlist");
  playlist.publishedAt = Timestamp(
      std::chrono::duration_cast<std::chrono::seconds>(context.store.Now().time_since_epoch())
          .count());
  return ResourceAnswer(Resource(book.Add(playlist), account.name, parts));
}

}  // namespace

Response PlaylistsCall(const Request& request, ServiceContext& context, CurrentPlaylistBook& book) {
  if (request.method != "GET" && request.method != "POST")
    return ApiError(405, "methodNotAllowed", "Method Not Allowed");
  Response refusal;
  const auto parts =
      PartsOf(QueryOf(request), {"id", "snippet", "status", "contentDetails"}, &refusal);
  if (!parts) return refusal;
  const auto account = CurrentApiUser(
      request, context, request.method == "GET" ? ApiNeed::kRead : ApiNeed::kManage, &refusal);
  if (!account) return refusal;
  if (request.method == "GET") return List(request, *account, book, *parts);
  return Insert(request, context, *account, book, *parts);
}

}  // namespace onlineupload::sandbox::youtube
