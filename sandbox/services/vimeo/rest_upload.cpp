// rest_upload.cpp - the upload methods of the REST API: the account's quota, a ticket naming the
// upload endpoint, and upload.complete, which turns a ticket's whole file into a video.
#include "sandbox/services/vimeo/rest_upload.h"

#include "sandbox/hostile_answers.h"
#include "sandbox/services/vimeo/vimeo_settings.h"

namespace onlineupload::sandbox::vimeo {
namespace {

uint64_t UsedSpace(const RestCall& call) {
  uint64_t used = 0;
  for (const StoredVideo& video : call.context.store.Videos(kServiceName)) {
    if (video.accountId == call.account.id) used += video.size;
  }
  return used;
}

uint64_t FreeSpace(const RestCall& call) {
  const uint64_t used = UsedSpace(call);
  return used >= call.account.uploadSizeLimit ? 0 : call.account.uploadSizeLimit - used;
}

}  // namespace

Response GetQuota(const RestCall& call) {
  const uint64_t used = UsedSpace(call);
  const RspElement space{"upload_space",
                         {{"free", std::to_string(FreeSpace(call))},
                          {"max", std::to_string(call.account.uploadSizeLimit)},
                          {"resets", "6"},
                          {"used", std::to_string(used)}},
                         "",
                         {},
                         false};
  return call.Ok({{"user", {{"id", call.account.id}, {"is_plus", "0"}}, "", {space}, false}});
}

Response GetTicket(const RestCall& call) {
  const uint64_t free = FreeSpace(call);
  if (free == 0) return call.Fail(kFileTooLarge, "The account has no upload space left this week.");
  const HostileValues& hostile = call.context.store.Hostile();
  const UploadTicket ticket = call.tickets.Open(
      call.account.id, free, call.context.store.Hostile().Apply("vimeo.ticket_id", RandomHex(32)));
  const std::string endpoint = call.context.store.Hostile().ApplyToAddress(
      "vimeo.endpoint", std::string("http://") + kUploadHost +
                            "/upload?ticket_id=" + AnswerAddressValue(hostile, ticket.id));
  return call.Ok({{"ticket",
                   {{"endpoint", endpoint},
                    {"id", ticket.id},
                    {"max_file_size", std::to_string(ticket.maxFileSize)}},
                   "",
                   {},
                   false}});
}

// The file must have arrived whole at the ticket's endpoint; filename, when given, names it.
Response CompleteUpload(const RestCall& call) {
  const std::string* ticketId = call.request.Find("ticket_id");
  if (ticketId == nullptr) return call.Fail(kMissingParameter, "ticket_id is required.");
  const auto known = call.tickets.Find(*ticketId);
  if (!known || known->accountId != call.account.id || known->completed)
    return call.Fail(kInvalidTicket, "The ticket is unknown, someone else's or completed already.");
  const auto ticket = call.tickets.Complete(*ticketId, call.account.id);
  if (!ticket)
    return call.Fail(kUploadIncomplete, "No whole file has arrived at this ticket's endpoint.");

  StoredVideo video;
  video.service = kServiceName;
  video.id =
      call.context.store.Hostile().Apply("vimeo.video_id", call.context.store.NewNumericId(8));
  video.accountId = call.account.id;
  const std::string* fileName = call.request.Find("filename");
  video.fileName = fileName != nullptr ? *fileName : ticket->file.filename.value_or("");
  video.contentType = ticket->file.contentType;
  video.metadata["privacy"] = "anybody";
  video.metadata["tags"] = "";
  video.metadata["ticket"] = ticket->id;
  const auto stored = call.context.store.AddVideo(video, ticket->file);
  if (!stored) return call.Fail(kInvalidTicket, "The video could not be stored.");
  return call.Ok({{"ticket", {{"id", ticket->id}, {"video_id", stored->id}}, "", {}, false}});
}

}  // namespace onlineupload::sandbox::vimeo
