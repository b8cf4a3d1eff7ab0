// current_data_calls.cpp - calls on today's YouTube Data API: JSON in and out with the Bearer
// token, and what the uploader reads of the channel, the categories and the playlists.
#include "services/youtube/current_data_calls.h"

#include "platform/codepage.h"
#include "services/youtube/current_settings.h"
#include "util/unreserved_encoding.h"

namespace onlineupload::youtube {
namespace {

using platform::ConvertUtf8ToWide;
using platform::ConvertWideToUtf8;
using platform::JsonValue;

constexpr int kLargestPage = 50;
constexpr int kMostPages = 200;  // 10000 playlists, more than a channel may have

std::optional<JsonValue> AnswerJson(const ServiceAnswer& answer) {
  if (!answer.sent || answer.statusCode != 200) return std::nullopt;
  return platform::ParseJson(answer.body);
}

std::string Item(size_t index, std::string_view member) {
  return "items." + std::to_string(index) + "." + std::string(member);
}

}  // namespace

ServiceAnswer DataCall(std::string_view verb, const std::string& pathAndQuery,
                       std::string_view accessToken, const JsonValue* body,
                       std::shared_ptr<platform::HttpCancellation> cancellation,
                       std::string extraHeaders, std::string keepHeader) {
  ServiceCall call;
  call.host = kDataHost;
  call.verb = verb;
  call.path =
      pathAndQuery.starts_with("/upload") ? pathAndQuery : std::string(kDataPath) + pathAndQuery;
  call.headers = "Authorization: Bearer " + std::string(accessToken) +
                 "\nAccept: application/json\n" + extraHeaders;
  if (body != nullptr) {
    call.headers += "Content-Type: application/json; charset=UTF-8\n";
    call.body = body->Serialise();
  }
  call.cancellation = std::move(cancellation);
  if (!keepHeader.empty()) call.answerHeaders = {std::move(keepHeader)};
  return PerformServiceCall(call);
}

std::optional<Channel> FetchChannel(std::string_view accessToken) {
  const auto json =
      AnswerJson(DataCall("GET", "channels?part=snippet,status&mine=true", accessToken));
  if (!json) return std::nullopt;
  const auto id = json->StringAt("items.0.id");
  if (!id) return std::nullopt;
  Channel channel;
  channel.id = ConvertUtf8ToWide(*id);
  channel.title = ConvertUtf8ToWide(json->StringAt("items.0.snippet.title").value_or(""));
  channel.longUploads = json->StringAt("items.0.status.longUploadsStatus") == "allowed";
  return channel;
}

bool FetchCategories(std::string_view accessToken, std::string_view apiKey, std::string_view region,
                     CategoryList& list) {
  const std::string path =
      "videoCategories?part=snippet&regionCode=" + EncodeUnreservedBytes(region);
  ServiceAnswer answer;
  if (accessToken.empty()) {
    ServiceCall call;
    call.host = kDataHost;
    call.path = std::string(kDataPath) + path + "&key=" + EncodeUnreservedBytes(apiKey);
    call.headers = "Accept: application/json\n";
    answer = PerformServiceCall(call);
  } else {
    answer = DataCall("GET", path, accessToken);
  }
  const auto json = AnswerJson(answer);
  if (!json) return false;
  const size_t count = json->SizeAt("items").value_or(0);
  for (size_t i = 0; i < count; ++i) {
    const auto id = json->StringAt(Item(i, "id"));
    const auto title = json->StringAt(Item(i, "snippet.title"));
    if (!id || !title || json->BoolAt(Item(i, "snippet.assignable")) != true) continue;
    list.Add(ConvertUtf8ToWide(*id), ConvertUtf8ToWide(*title));
  }
  return true;
}

std::u16string InsertPlaylist(std::string_view accessToken, std::u16string_view title,
                              std::u16string_view description, int32_t* status) {
  JsonValue snippet = JsonValue::Object();
  snippet.Set("title", JsonValue::String(ConvertWideToUtf8(title)));
  snippet.Set("description", JsonValue::String(ConvertWideToUtf8(description)));
  JsonValue body = JsonValue::Object();
  body.Set("snippet", std::move(snippet));
  body.Set("status", JsonValue::Object().Set("privacyStatus", JsonValue::String("public")));
  const ServiceAnswer answer =
      DataCall("POST", "playlists?part=snippet,status", accessToken, &body);
  *status = answer.sent ? answer.statusCode : -1;
  const auto json = AnswerJson(answer);
  const auto id = json ? json->StringAt("id") : std::nullopt;
  return id ? ConvertUtf8ToWide(*id) : std::u16string();
}

std::u16string FindPlaylist(std::string_view accessToken, std::u16string_view title) {
  const std::string wanted = ConvertWideToUtf8(title);
  std::string pageToken;
  for (int page = 0; page < kMostPages; ++page) {
    std::string path =
        "playlists?part=snippet&mine=true&maxResults=" + std::to_string(kLargestPage);
    if (!pageToken.empty()) path += "&pageToken=" + EncodeUnreservedBytes(pageToken);
    const auto json = AnswerJson(DataCall("GET", path, accessToken));
    if (!json) return {};
    const size_t count = json->SizeAt("items").value_or(0);
    for (size_t i = 0; i < count; ++i) {
      if (json->StringAt(Item(i, "snippet.title")) == wanted) {
        if (const auto id = json->StringAt(Item(i, "id"))) return ConvertUtf8ToWide(*id);
      }
    }
    const auto next = json->StringAt("nextPageToken");
    if (!next || next->empty() || *next == pageToken) return {};
    pageToken = *next;
  }
  return {};
}

bool InsertPlaylistItem(std::string_view accessToken, std::u16string_view playlistId,
                        std::u16string_view videoId) {
  JsonValue resource = JsonValue::Object();
  resource.Set("kind", JsonValue::String("youtube#video"));
  resource.Set("videoId", JsonValue::String(ConvertWideToUtf8(videoId)));
  JsonValue snippet = JsonValue::Object();
  snippet.Set("playlistId", JsonValue::String(ConvertWideToUtf8(playlistId)));
  snippet.Set("resourceId", std::move(resource));
  JsonValue body = JsonValue::Object();
  body.Set("snippet", std::move(snippet));
  const ServiceAnswer answer = DataCall("POST", "playlistItems?part=snippet", accessToken, &body);
  return answer.sent && answer.statusCode == 200;
}

}  // namespace onlineupload::youtube
