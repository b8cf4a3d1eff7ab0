// upload_tickets.cpp - the upload tickets the emulated Vimeo has handed out and the files that
// arrived for them, until upload.complete turns one into a video (thread-safe).
#include "sandbox/services/vimeo/upload_tickets.h"

#include "sandbox/services/vimeo/vimeo_settings.h"

namespace onlineupload::sandbox::vimeo {

UploadTicket TicketTable::Open(const std::string& accountId, uint64_t maxFileSize, std::string id) {
  UploadTicket ticket;
  ticket.id = std::move(id);
  ticket.accountId = accountId;
  ticket.maxFileSize = maxFileSize;
  std::lock_guard<std::mutex> lock(mutex);
  tickets[ticket.id] = ticket;
  return ticket;
}

std::optional<UploadTicket> TicketTable::Find(const std::string& id) const {
  std::lock_guard<std::mutex> lock(mutex);
  const auto found = tickets.find(id);
  if (found == tickets.end()) return std::nullopt;
  return found->second;
}

bool TicketTable::Receive(const std::string& id, const MultipartPart& file) {
  MultipartPart kept = file;
  std::shared_ptr<const std::string> held;
  if (!file.file) {
    held = std::make_shared<const std::string>(file.content);
    kept.content = *held;
  }
  std::lock_guard<std::mutex> lock(mutex);
  const auto found = tickets.find(id);
  if (found == tickets.end() || found->second.completed) return false;
  found->second.received = true;
  found->second.file = std::move(kept);
  found->second.heldContent = std::move(held);
  return true;
}

std::optional<UploadTicket> TicketTable::Complete(const std::string& id,
                                                  const std::string& accountId) {
  std::lock_guard<std::mutex> lock(mutex);
  const auto found = tickets.find(id);
  if (found == tickets.end() || found->second.accountId != accountId || !found->second.received ||
      found->second.completed) {
    return std::nullopt;
  }
  found->second.completed = true;
  UploadTicket completed = found->second;
  // The returned copy alone keeps the file now: it goes once the video is stored.
  found->second.file = MultipartPart();
  found->second.heldContent.reset();
  return completed;
}

}  // namespace onlineupload::sandbox::vimeo
