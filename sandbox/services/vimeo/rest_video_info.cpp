// rest_video_info.cpp - vimeo.videos.getInfo: what the site tells of a video, for its owner or,
// when anybody may watch it, for every signed-in user.
#include "sandbox/services/vimeo/rest_video_info.h"

#include "sandbox/services/vimeo/vimeo_settings.h"
#include "sandbox/services/vimeo/watch_page.h"
#include "sandbox/utc_text.h"

namespace onlineupload::sandbox::vimeo {
namespace {

std::string Metadata(const StoredVideo& video, const std::string& key) {
  const auto found = video.metadata.find(key);
  return found == video.metadata.end() ? "" : found->second;
}

RspElement Text(const std::string& name, const std::string& text) {
  return {name, {}, text, {}, false};
}

// One tag element for each of the comma-separated tags.
RspElement Tags(const std::string& list) {
  RspElement tags{"tags", {}, "", {}, false};
  size_t start = 0;
  while (start < list.size()) {
    const size_t comma = std::min(list.find(',', start), list.size());
    if (comma > start)
      tags.children.push_back({"tag", {}, list.substr(start, comma - start), {}, true});
    start = comma + 1;
  }
  return tags;
}

RspElement Owner(const RestCall& call, const StoredVideo& video) {
  const auto account = call.context.store.FindAccount(kServiceName, video.accountId);
  const std::string name = account ? account->name : "";
  return {"owner", {{"display_name", name}, {"id", video.accountId}}, "", {}, false};
}

RspElement Video(const RestCall& call, const StoredVideo& video) {
  const std::string privacy = Metadata(video, "privacy");
  RspElement urls{
      "urls", {}, "", {{"url", {{"type", "video"}}, WatchPageAddress(video.id), {}, true}}, false};
  return {"video",
          {{"id", video.id},
           {"is_transcoding", "0"},
           {"privacy", privacy.empty() ? "anybody" : privacy}},
          "",
          {Text("title", video.title), Text("description", video.description),
           Text("upload_date", UtcText(video.publishedAt, "%Y-%m-%d %H:%M:%S")), Owner(call, video),
           Tags(Metadata(video, "tags")), urls},
          true};
}

}  // namespace

Response GetInfo(const RestCall& call) {
  const std::string* id = call.request.Find("video_id");
  if (id == nullptr) return call.Fail(kMissingParameter, "video_id is required.");
  const auto video = call.context.store.FindVideo(kServiceName, *id);
  const bool visible =
      video && (video->accountId == call.account.id || Metadata(*video, "privacy") == "anybody");
  if (!visible) return call.Fail(kVideoNotFound, "There is no video " + *id + " you may see.");
  return call.Ok({Video(call, *video)});
}

}  // namespace onlineupload::sandbox::vimeo
