// upload_tickets.h - the upload tickets the emulated Vimeo has handed out and the files that
// arrived for them, until upload.complete turns one into a video (thread-safe).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sandbox/multipart.h"
#include "sandbox/services/vimeo/vimeo_settings.h"

namespace onlineupload::sandbox::vimeo {

struct UploadTicket {
  std::string id;
  std::string accountId;
  uint64_t maxFileSize = 0;
  bool received = false;   // a whole file arrived
  bool completed = false;  // upload.complete made a video of it
  // The file part that arrived. A content too long for memory stays in the upload's body file,
  // which the part keeps on disk until the video is stored; a shorter one is held in memory.
  MultipartPart file;
  std::shared_ptr<const std::string> heldContent;  // what file.content points into, if anything
};

class TicketTable {
 public:
  UploadTicket Open(const std::string& accountId, uint64_t maxFileSize,
                    std::string id = RandomHex(32));
  std::optional<UploadTicket> Find(const std::string& id) const;
  // Keeps the file part of a whole upload for an open ticket (a later file replaces it); false
  // when the ticket is unknown or already completed.
  bool Receive(const std::string& id, const MultipartPart& file);
  // Marks a received ticket of accountId completed and hands over its file.
  std::optional<UploadTicket> Complete(const std::string& id, const std::string& accountId);

 private:
  mutable std::mutex mutex;
  std::map<std::string, UploadTicket> tickets;
};

}  // namespace onlineupload::sandbox::vimeo
