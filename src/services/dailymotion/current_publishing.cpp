// current_publishing.cpp - one upload to today's Dailymotion API, run on the upload thread: the
// token renewed, an upload address, the file as a multipart post, and the one call that creates
// and publishes the video.
#include "services/dailymotion/current_publishing.h"

#include <optional>

#include "base/status.h"
#include "net/cancellable_wait.h"
#include "net/multipart_poster.h"
#include "net/retry_policy.h"
#include "platform/codepage.h"

namespace onlineupload::dailymotion::current {
namespace {

// The end of an upload that a call refused: its status and answer are the upload's.
int32_t Refused(PostContext& context, int32_t* outcome, const ServiceAnswer& answer) {
  if (context.IsCancelled()) return kStatusCancelled;
  outcome[1] = answer.statusCode;
  context.responseText = answer.body;
  return kStatusFail;
}

// A status after which the same request may succeed later.
bool Passing(int32_t status) {
  return status == 408 || status == 429 || (status >= 500 && status <= 599);
}

// The address to post the file to, set into request; nothing when the service gave none.
std::optional<ServiceAnswer> SetUploadAddress(TokenKeeper& tokens, UploadRequest& request,
                                              PostContext& context) {
  const ServiceAnswer answer = tokens.Call("GET", "/file/upload", nullptr, context.abandonment);
  const std::optional<platform::JsonValue> json = SuccessObject(answer);
  const std::optional<std::string> address =
      json ? json->StringAt("upload_url") : std::optional<std::string>();
  // The address is the service's own, query and all: it goes out as given.
  if (address && request.SetAddress(platform::ConvertUtf8ToWide(*address))) return std::nullopt;
  return answer;
}

// Posts the file, with a new upload address for each try after a transport failure or a passing
// status. 0 with the file's address in fileUrl, else the upload's status.
int32_t SendFile(TokenKeeper& tokens, UploadRequest& request, PostContext& context,
                 int32_t* outcome, std::string& fileUrl) {
  const RetryPolicy policy = RetryPolicy::FromSettings();
  for (uint32_t failures = 0;;) {
    if (context.IsCancelled()) return kStatusCancelled;
    if (const std::optional<ServiceAnswer> refusal = SetUploadAddress(tokens, request, context))
      return Refused(context, outcome, *refusal);
    const int32_t status = MultipartPoster().Post(context, request, outcome);
    if (status == kStatusCancelled) return status;
    if (status == kStatusOk && !Passing(outcome[1])) break;
    if (++failures >= policy.tries) return status == kStatusOk ? kStatusFail : status;
    if (!WaitUnlessCancelled(context, policy.WaitAfter(failures, std::nullopt)))
      return kStatusCancelled;
  }
  const std::optional<platform::JsonValue> answer = platform::ParseJson(context.responseText);
  const bool accepted = outcome[1] >= 200 && outcome[1] <= 299 && answer && !answer->At("error");
  fileUrl = accepted ? answer->StringAt("url").value_or("") : "";
  return fileUrl.empty() ? kStatusFail : kStatusOk;
}

FormText VideoForm(const std::string& fileUrl, const VideoDetails& details) {
  FormText form;
  form.Add("url", fileUrl).Add("title", details.title);
  if (!details.channel.empty()) form.Add("channel", details.channel);
  form.Add("description", details.description)
      .Add("tags", details.tags)
      .Add("private", std::string_view(details.isPrivate ? "true" : "false"))
      .Add("published", std::string_view("true"))
      .Add("is_created_for_kids", std::string_view(details.madeForKids ? "true" : "false"));
  return form;
}

}  // namespace

int32_t PublishVideo(TokenKeeper& tokens, UploadRequest& request, const VideoDetails& details,
                     PublishedVideo& published, PostContext& context, int32_t* outcome) {
  outcome[1] = -1;
  if (!tokens.Held().refreshToken.empty() && !tokens.Refresh(context.abandonment))
    return Refused(context, outcome, tokens.LastTokenAnswer());
  request.AddFilePart(u"file", details.filePath, u"application/octet-stream");
  std::string fileUrl;
  const int32_t sent = SendFile(tokens, request, context, outcome, fileUrl);
  if (sent != kStatusOk || context.IsCancelled())
    return context.IsCancelled() ? kStatusCancelled : sent;

  // Created and published in one call, never repeated once the service may have created it.
  const FormText form = VideoForm(fileUrl, details);
  const ServiceAnswer answer =
      tokens.Call("POST", "/me/videos?fields=id,private_id", &form, context.abandonment);
  const std::optional<platform::JsonValue> video = SuccessObject(answer);
  const std::string id = video ? video->StringAt("id").value_or("") : "";
  if (id.empty()) return Refused(context, outcome, answer);
  published.id = id;
  published.privateId = video->StringAt("private_id").value_or("");
  published.isPrivate = details.isPrivate;
  outcome[1] = answer.statusCode;
  context.responseText = answer.body;
  return kStatusOk;
}

}  // namespace onlineupload::dailymotion::current
