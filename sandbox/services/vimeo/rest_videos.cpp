// rest_videos.cpp - the metadata methods of the REST API: title, description, tags and privacy of
// one of the account's videos.
#include "sandbox/services/vimeo/rest_videos.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "sandbox/services/vimeo/vimeo_settings.h"

namespace onlineupload::sandbox::vimeo {
namespace {

// Applies change to the call's video_id when it is the account's and value is given.
Response ChangeVideo(const RestCall& call, const char* parameter,
                     const std::function<void(StoredVideo&, const std::string&)>& change) {
  const std::string* id = call.request.Find("video_id");
  const std::string* value = call.request.Find(parameter);
  if (id == nullptr || value == nullptr)
    return call.Fail(kMissingParameter,
                     std::string("video_id and ") + parameter + " are required.");
  const auto video = call.context.store.FindVideo(kServiceName, *id);
  if (!video) return call.Fail(kVideoNotFound, "There is no video " + *id + ".");
  if (video->accountId != call.account.id)
    return call.Fail(kNotOwner, "The video belongs to another account.");
  call.context.store.UpdateVideo(kServiceName, *id,
                                 [&](StoredVideo& stored) { change(stored, *value); });
  return call.Ok();
}

std::string Trimmed(const std::string& text) {
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// The tags of list that are not among existing yet, appended to it, comma-separated.
std::string AddedTags(const std::string& existing, const std::string& list) {
  std::vector<std::string> tags;
  for (const std::string& text : {existing, list}) {
    size_t start = 0;
    while (start <= text.size()) {
      const size_t comma = std::min(text.find(',', start), text.size());
      const std::string tag = Trimmed(text.substr(start, comma - start));
      if (!tag.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end())
        tags.push_back(tag);
      start = comma + 1;
    }
  }
  std::string joined;
  for (const std::string& tag : tags) joined += (joined.empty() ? "" : ",") + tag;
  return joined;
}

bool IsPrivacy(const std::string& value) {
  for (const char* known : {"anybody", "nobody", "contacts", "users", "password", "disable"}) {
    if (value == known) return true;
  }
  return false;
}

}  // namespace

Response SetTitle(const RestCall& call) {
  return ChangeVideo(call, "title",
                     [](StoredVideo& video, const std::string& title) { video.title = title; });
}

Response SetDescription(const RestCall& call) {
  return ChangeVideo(call, "description",
                     [](StoredVideo& video, const std::string& text) { video.description = text; });
}

Response AddTags(const RestCall& call) {
  return ChangeVideo(call, "tags", [](StoredVideo& video, const std::string& list) {
    video.metadata["tags"] = AddedTags(video.metadata["tags"], list);
  });
}

Response SetPrivacy(const RestCall& call) {
  const std::string* privacy = call.request.Find("privacy");
  if (privacy != nullptr && !IsPrivacy(*privacy))
    return call.Fail(kInvalidParameter,
                     "privacy is one of anybody, nobody, contacts, users, password, disable.");
  if (privacy != nullptr && *privacy == "password" && call.request.Find("password") == nullptr)
    return call.Fail(kMissingParameter, "A password is required for password privacy.");
  return ChangeVideo(call, "privacy", [](StoredVideo& video, const std::string& value) {
    video.metadata["privacy"] = value;
  });
}

}  // namespace onlineupload::sandbox::vimeo
