// video_create.cpp - POST /videos: a new, unpublished video from a file the upload server received.
#include "sandbox/services/dailymotion/video_create.h"

#include <filesystem>

#include "sandbox/hostile_answers.h"
#include "sandbox/services/dailymotion/api_access.h"
#include "sandbox/services/dailymotion/api_answers.h"
#include "sandbox/services/dailymotion/dailymotion_settings.h"
#include "sandbox/services/dailymotion/random_text.h"
#include "sandbox/services/dailymotion/upload_server.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::dailymotion {

std::string NewVideoId(ServiceContext& context) {
  for (;;) {
    std::string id = "x" + RandomText(6, "0123456789abcdefghijklmnopqrstuvwxyz");
    id = context.store.Hostile().Apply("dailymotion.video_id", std::move(id));
    if (context.store.ReserveVideoId(id)) return id;
  }
}

std::optional<StoredVideo> StoreVideo(StoredVideo video, const UploadedFile& file,
                                      ServiceContext& context) {
  auto stored = context.store.AddVideo(std::move(video), "");
  if (!stored) return std::nullopt;
  std::error_code error;
  std::filesystem::rename(file.path, stored->filePath, error);
  if (error) return std::nullopt;
  context.store.UpdateVideo(kServiceName, stored->id,
                            [&](StoredVideo& kept) { kept.size = file.size; });
  stored->size = file.size;
  return stored;
}

std::optional<UploadedFile> TakeUpload(const std::string& url, const Account& owner,
                                       ServiceContext& context) {
  Grant uploaded;
  const GrantState state = context.store.Check(kServiceName, "uploaded_file", url, &uploaded);
  if (state != GrantState::kValid || uploaded.accountId != owner.id ||
      context.store.Redeem(kServiceName, "uploaded_file", url) != GrantState::kValid)
    return std::nullopt;
  return UploadedFileOf(uploaded);
}

Response CreateVideo(const Request& request, ServiceContext& context) {
  if (request.method != "POST")
    return ApiError(400, "invalid_method", "Videos are created with POST requests.");
  Response refusal;
  const auto parameters = ApiParameters(request, &refusal);
  if (!parameters) return refusal;
  const auto caller = AuthenticatedCaller(request, *parameters, context, true, &refusal);
  if (!caller) return refusal;
  const std::string* url = parameters->Find("url");
  if (url == nullptr || parameters->Count("url") != 1)
    return ApiError(400, "missing_required_parameter", "Missing required parameter: `url'.");

  const std::optional<UploadedFile> file = TakeUpload(*url, caller->account, context);
  if (!file)
    return ApiError(400, "invalid_parameter",
                    "The `url' parameter is not an upload of this user's.");
  StoredVideo video;
  video.service = kServiceName;
  video.id = NewVideoId(context);
  video.accountId = caller->account.id;
  video.title = FileTitle(file->name);
  video.fileName = file->name;
  video.contentType = file->contentType;
  video.metadata = {{"channel", ""}, {"published", "false"}, {"private", "false"}, {"tags", ""}};
  const auto stored = StoreVideo(video, *file, context);
  if (!stored) return ApiError(500, "server_error", "The video could not be created.");
  return ApiAnswer("{\"id\":" + AnswerJsonString(context.store.Hostile(), stored->id) +
                   ",\"title\":" + JsonString(stored->title) +
                   ",\"channel\":\"\",\"owner\":" + JsonString(stored->accountId) + "}");
}

}  // namespace onlineupload::sandbox::dailymotion
