// uploader_handle.h - one uploader from the library's exports, with the user's own client
// credentials applied, released with its service's Release export.
#pragma once

#include <onlineupload/onlineupload.h>

#include <string>

#include "service_table.h"
#include "wide_text.h"

namespace cli {

// Client credentials from the command line; empty: the run-time variable, else the built-in one.
struct ClientCredentials {
  std::string id;
  std::string secret;
};

class UploaderHandle {
 public:
  UploaderHandle(const ServiceInfo& service, UploadProgress& sink,
                 const ClientCredentials& credentials);
  ~UploaderHandle();
  UploaderHandle(const UploaderHandle&) = delete;
  UploaderHandle& operator=(const UploaderHandle&) = delete;

  const ServiceInfo& Service() const { return service; }
  IOnlineUploader& operator*() const { return *uploader; }
  IOnlineUploader* operator->() const { return uploader; }

 private:
  const ServiceInfo& service;
  IOnlineUploader* uploader;
};

// Room for the texts the library copies whole (addresses, tokens, names); it sets no limit, so
// the command allows far more than any service sends.
inline constexpr size_t kWholeTextCapacity = 65536;
// Reads an operation that copies a whole text into a caller's buffer.
template <typename Operation>
WideText ReadWholeText(Operation operation) {
  WideText buffer(kWholeTextCapacity, OU_WCHAR(0));
  operation(buffer.data());
  buffer.resize(std::char_traits<OU_WCHAR>::length(buffer.c_str()));
  return buffer;
}

// The upload's response bytes (the size is asked first, then the text copied).
std::string ReadResponse(IOnlineUploader& uploader);

}  // namespace cli
