// current_upload_job.cpp - what an upload to a Page does on the upload thread: an upload session
// for the file, its bytes through the resumable transfer, the Page video published from the
// session's handle, and the video's address.
#include "services/facebook/current_upload_job.h"

#include "base/status.h"
#include "net/cancellable_wait.h"
#include "net/graph_session_dialect.h"
#include "net/resumable_transfer.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "services/facebook/current_graph_call.h"
#include "util/text.h"

namespace onlineupload::facebook {
namespace {

// The file's media type by its extension; the service reads the bytes in any case.
std::string FileType(std::u16string_view path) {
  std::u16string extension = platform::SplitPath(path).extension;
  for (char16_t& c : extension)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  if (extension == u".mp4" || extension == u".m4v") return "video/mp4";
  if (extension == u".mov") return "video/quicktime";
  if (extension == u".webm") return "video/webm";
  if (extension == u".avi") return "video/x-msvideo";
  return "application/octet-stream";
}

// Keeps a call's answer as the upload's: its status for GetUploadHttpStatus, its body for
// GetResponse.
void KeepAnswer(const GraphAnswer& answer, PostContext& context, int32_t* outcome) {
  outcome[1] = answer.status;
  context.responseText = answer.body;
}

class PageUploadRun {
 public:
  PageUploadRun(PostContext& context, int32_t* outcome, const PageUpload& upload)
      : context(context), outcome(outcome), upload(upload) {}

  int32_t Run(PublishedVideo* video) {
    if (!upload.page) {
      context.responseText =
          "No Facebook Page to publish to: the signed-in user manages none "
          "of the chosen id or name.";
      return kStatusNoPage;
    }
    platform::InputFile file;
    uint64_t size = 0;
    if (!file.Open(upload.filePath) || !file.Size(size)) return platform::LastErrorStatus();
    file.Close();
    fileSize = size;

    UploadSession session;
    session.dialect = SessionDialect::kGraph;
    session.filePath = upload.filePath;
    session.contentType = FileType(upload.filePath);
    session.headerLines = {"Authorization: OAuth " + upload.userToken};
    if (const int32_t started = StartSession(session.url); started != kStatusOk) return started;
    session.restart = [this](std::string& url) { return StartSession(url); };

    if (const int32_t sent = ResumableTransfer().Send(context, session, outcome); sent != kStatusOk)
      return sent;
    if (outcome[1] / 100 != 2) return kStatusFail;
    const std::optional<platform::JsonValue> done = platform::ParseJson(context.responseText);
    const std::optional<std::string> handle = done ? done->StringAt("h") : std::nullopt;
    if (!handle) return kStatusFail;
    if (context.IsCancelled()) return kStatusCancelled;
    return Publish(*handle, video);
  }

 private:
  std::string Target(const std::string& rest) const { return "/" + upload.version + "/" + rest; }

  // A new upload session for the file: its address (the id used as the service wrote it). A
  // transport failure, a 5xx or a transient Graph error is tried again as the transfer does: a
  // session nobody sends to is all it can leave behind.
  int32_t StartSession(std::string& url) {
    const RetryPolicy policy = RetryPolicy::FromSettings();
    for (uint32_t failures = 1;; ++failures) {
      const GraphAnswer answer = CallStart();
      if (context.IsCancelled()) return kStatusCancelled;
      const std::optional<std::string> id =
          answer.json ? answer.json->StringAt("id") : std::nullopt;
      if (answer.Ok() && id && id->starts_with("upload:")) {
        url = "https://" + std::string(kCurrentGraphHost) + Target(*id);
        return kStatusOk;
      }
      if (answer.sent) KeepAnswer(answer, context, outcome);
      if (!Passing(answer) || failures >= policy.tries) return kStatusFail;
      if (!WaitUnlessCancelled(context, policy.WaitAfter(failures, std::nullopt)))
        return kStatusCancelled;
    }
  }

  GraphAnswer CallStart() {
    const std::string fileName =
        platform::ConvertWideToUtf8(platform::FileNameOfPath(upload.filePath));
    return CallGraph("POST",
                     Target(upload.appId + "/uploads?file_name=" + FormValue(fileName) +
                            "&file_length=" + std::to_string(fileSize) +
                            "&file_type=" + FormValue(FileType(upload.filePath)) +
                            "&access_token=" + FormValue(upload.userToken)),
                     "", context.abandonment);
  }

  // A failure that may pass: no answer, a 5xx, or a Graph error the service calls transient.
  static bool Passing(const GraphAnswer& answer) {
    if (!answer.sent || answer.status / 100 == 5) return true;
    const SessionAnswer session{static_cast<uint32_t>(answer.status), nullptr, &answer.body};
    return GraphSessionDialect().TransientRefusal(session);
  }

  // The Page video from the handle; never repeated, since a second try could publish twice.
  int32_t Publish(const std::string& handle, PublishedVideo* video) {
    const Page& page = *upload.page;
    const GraphAnswer answer =
        CallGraph("POST", Target(page.id + "/videos"),
                  "access_token=" + FormValue(page.token) + "&title=" + FormValue(upload.title) +
                      "&description=" + FormValue(upload.description) +
                      "&fbuploader_video_file_chunk=" + FormValue(handle),
                  context.abandonment);
    if (!answer.sent) return context.IsCancelled() ? kStatusCancelled : kStatusFail;
    KeepAnswer(answer, context, outcome);
    const std::optional<std::string> id = answer.json ? answer.json->StringAt("id") : std::nullopt;
    if (!answer.Ok() || !id || id->empty()) return kStatusFail;
    video->id = *id;
    video->address = Permalink(page, *id);
    return kStatusOk;
  }

  // The video's permalink_url as the Graph gives it (a path is on www.facebook.com), else the
  // Page's address for it.
  std::string Permalink(const Page& page, const std::string& id) {
    const GraphAnswer answer =
        CallGraph("GET", Target(id + "?fields=permalink_url&access_token=" + FormValue(page.token)),
                  "", context.abandonment);
    const std::optional<std::string> link =
        answer.Ok() ? answer.json->StringAt("permalink_url") : std::nullopt;
    if (link && link->starts_with("https://")) return *link;
    if (link && link->starts_with("/")) return "https://www.facebook.com" + *link;
    return "https://www.facebook.com/" + page.id + "/videos/" + id;
  }

  PostContext& context;
  int32_t* outcome;
  const PageUpload& upload;
  uint64_t fileSize = 0;
};

}  // namespace

int32_t RunPageUpload(PostContext& context, int32_t* outcome, const PageUpload& upload,
                      PublishedVideo* video) {
  return PageUploadRun(context, outcome, upload).Run(video);
}

}  // namespace onlineupload::facebook
