// file_body_source.h - reads an upload file straight into the transport's send buffer.
#pragma once

#include <cstdint>

#include "platform/files.h"

namespace onlineupload {

// Fills the buffers the transport hands over with the file's next bytes, in order, making one
// short read where it moves the following reads to a fast copy distance (fill_alignment.h).
class FileBodySource {
 public:
  explicit FileBodySource(platform::InputFile& file) : file(file) {}

  // Like an HttpBodySource: up to length bytes at buffer, 0 at the end of the file.
  bool Fill(void* buffer, uint32_t length, uint32_t& filled);

 private:
  platform::InputFile& file;
  uint64_t position = 0;
  bool lastReadShortened = false;
};

}  // namespace onlineupload
