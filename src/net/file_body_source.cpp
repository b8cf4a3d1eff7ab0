// file_body_source.cpp - reads an upload file straight into the transport's send buffer.
#include "net/file_body_source.h"

#include "net/fill_alignment.h"

namespace onlineupload {

bool FileBodySource::Fill(void* buffer, uint32_t length, uint32_t& filled) {
  const uint32_t now =
      AlignedFillLength(reinterpret_cast<uintptr_t>(buffer), position, length, lastReadShortened);
  if (!file.Read(buffer, now, filled)) return false;
  lastReadShortened = now < length;
  position += filled;
  return true;
}

}  // namespace onlineupload
