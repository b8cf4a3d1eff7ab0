// current_answers.cpp - what today's Vimeo uploader reads from the service's JSON answers: the
// sign-in (token, scope, user), the free upload space, the video created for an upload.
#include "services/vimeo/current_answers.h"

#include "platform/json.h"
#include "services/vimeo/current_api_call.h"

namespace onlineupload::vimeo {

std::optional<SignInAnswer> ReadSignInAnswer(const std::string& answer) {
  const std::optional<platform::JsonValue> json = platform::ParseJson(answer);
  if (!json) return std::nullopt;
  SignInAnswer read;
  read.accessToken = json->StringAt("access_token").value_or("");
  read.scope = json->StringAt("scope");
  if (const auto uri = json->StringAt("user.uri")) {
    const std::string id = IdOfUri(*uri, "users");
    if (!id.empty()) read.userId = id;
  }
  read.userName = json->StringAt("user.name");
  return read;
}

std::string UserAsSignIn(const std::string& userAnswer) {
  std::optional<platform::JsonValue> user = platform::ParseJson(userAnswer);
  if (!user) return "";
  platform::JsonValue wrapped = platform::JsonValue::Object();
  wrapped.Set("user", std::move(*user));
  return wrapped.Serialise();
}

std::optional<double> ReadFreeSpace(const std::string& answer) {
  const std::optional<platform::JsonValue> json = platform::ParseJson(answer);
  if (!json) return std::nullopt;
  return json->RealAt("upload_quota.space.free");
}

std::optional<CreatedVideo> ReadCreatedVideo(const std::string& answer) {
  const std::optional<platform::JsonValue> json = platform::ParseJson(answer);
  if (!json) return std::nullopt;
  CreatedVideo video;
  video.id = IdOfUri(json->StringAt("uri").value_or(""), "videos");
  video.link = json->StringAt("link").value_or("");
  video.uploadLink = json->StringAt("upload.upload_link").value_or("");
  if (video.id.empty() || video.uploadLink.empty()) return std::nullopt;
  return video;
}

}  // namespace onlineupload::vimeo
