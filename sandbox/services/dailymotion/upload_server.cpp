// upload_server.cpp - POST /upload on the upload host: one multipart file part named "file" for an
// upload address the API issued, kept on disk until a video is created from it.
#include "sandbox/services/dailymotion/upload_server.h"

#include <filesystem>

#include "sandbox/multipart.h"
#include "sandbox/services/dailymotion/api_access.h"
#include "sandbox/services/dailymotion/api_answers.h"
#include "sandbox/services/dailymotion/dailymotion_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::dailymotion {
namespace {

// The upload address's ticket when uuid and seal match one that is still unused; else *refusal.
std::optional<Grant> RedeemTicket(const Request& request, ServiceContext& context,
                                  Response* refusal) {
  const auto query = FormFields::Parse(request.query);
  const std::string* uuid = query ? query->Find("uuid") : nullptr;
  const std::string* seal = query ? query->Find("seal") : nullptr;
  Grant ticket;
  if (uuid == nullptr || seal == nullptr ||
      context.store.Check(kServiceName, "upload_ticket", *uuid, &ticket) != GrantState::kValid ||
      ticket.extra["seal"] != *seal) {
    *refusal = ApiError(403, "access_forbidden", "Invalid or expired upload URL.");
    return std::nullopt;
  }
  if (context.store.Redeem(kServiceName, "upload_ticket", *uuid) != GrantState::kValid) {
    *refusal = ApiError(403, "access_forbidden", "This upload URL has already been used.");
    return std::nullopt;
  }
  return ticket;
}

// The part's bytes, wherever the server kept them, into the file at path.
bool WriteFile(const std::string& path, const MultipartPart& part) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  return part.CopyContentTo(path);
}

}  // namespace

Response ReceiveUpload(const Request& request, ServiceContext& context) {
  if (request.method != "POST")
    return ApiError(400, "invalid_method", "The upload URL takes POST requests only.");
  Response refusal;
  const auto ticket = RedeemTicket(request, context, &refusal);
  if (!ticket) return refusal;
  const MultipartForm form = ParseMultipart(request);
  if (!form.Ok())
    return ApiError(400, "invalid_parameter", "Malformed multipart body: " + form.error);
  const MultipartPart* file = form.Find("file");
  if (file == nullptr || !file->filename || form.Count("file") != 1)
    return ApiError(400, "invalid_parameter", "Exactly one file part named `file' is required.");
  const auto account = context.store.FindAccount(kServiceName, ticket->accountId);
  if (!account || file->Size() > account->uploadSizeLimit) {
    return ApiError(400, "invalid_parameter",
                    "The file is larger than the limit of " +
                        std::to_string(account ? account->uploadSizeLimit : 0) + " bytes.");
  }

  const std::string fileId = ticket->value;
  const std::string path = context.store.Directory() + "/dailymotion-uploads/" + fileId;
  if (!WriteFile(path, *file))
    return ApiError(500, "server_error", "The file could not be stored.");
  const std::string url = context.store.Hostile().ApplyToAddress(
      "dailymotion.file_url", UploadScheme(*ticket) + kUploadHost + "/files/" + fileId +
                                  ".mp4?seal=" + ticket->extra.at("seal") +
                                  "&name=" + PercentEncode(FileTitle(*file->filename)));
  Grant uploaded;
  uploaded.service = kServiceName;
  uploaded.kind = "uploaded_file";
  uploaded.value = url;
  uploaded.accountId = ticket->accountId;
  uploaded.clientId = ticket->clientId;
  SameGeneration(*ticket, uploaded);
  uploaded.extra = {{"path", path},
                    {"name", *file->filename},
                    {"contentType", file->contentType},
                    {"size", std::to_string(file->Size())}};
  context.store.Issue(uploaded, kUploadLifetime);
  return ApiAnswer("{\"name\":" + JsonString(FileTitle(*file->filename)) + ",\"size\":\"" +
                   std::to_string(file->Size()) +
                   "\",\"url\":" + AnswerJsonStringEscapedSlashes(context, url) + "}");
}

std::string UploadScheme(const Grant& grant) { return IsCurrent(grant) ? "https://" : "http://"; }

std::string FileTitle(const std::string& fileName) {
  const size_t slash = fileName.find_last_of("/\\");
  std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

UploadedFile UploadedFileOf(const Grant& grant) {
  const auto value = [&](const char* key) {
    const auto found = grant.extra.find(key);
    return found == grant.extra.end() ? std::string() : found->second;
  };
  UploadedFile file{value("path"), value("name"), value("contentType"), 0};
  const std::string size = value("size");
  file.size = size.empty() ? 0 : std::stoull(size);
  return file;
}

}  // namespace onlineupload::sandbox::dailymotion
