// multipart_poster.h - sends an UploadRequest as one streaming multipart/form-data POST.
#pragma once

#include <cstdint>
#include <string>

#include "net/file_stream.h"
#include "net/post_context.h"
#include "net/upload_request.h"
#include "platform/files.h"
#include "platform/http.h"

namespace onlineupload {

class MultipartPoster {
 public:
  static constexpr const char* kUserAgent = "WinInetPost/0.0.4";
  static constexpr uint32_t kMinBlockSize = onlineupload::kMinBlockSize;
  static constexpr uint32_t kMaxBlockSize = onlineupload::kMaxBlockSize;

  // Sends request; stores the response's status code in outcome[1] and its body in the
  // context. 0 on success (whatever the HTTP status), else the failure status; an answer longer
  // than kAnswerLimit is the invalid-server-response failure. An upload its owner abandoned
  // ends at once, as cancelled.
  int32_t Post(PostContext& context, UploadRequest& request, int32_t* outcome);

  // 27 hyphens and three groups of four uppercase hex digits, each at most 7FFF.
  static std::u16string MakeBoundary();

  // The body length for boundary; totalFileBytes receives the sum of the file sizes. A file
  // that cannot be opened counts 0 bytes (the post fails when it reaches that part).
  static uint64_t MeasureBody(const PostContext& context, const std::string& boundary,
                              uint64_t& totalFileBytes);

 private:
  int32_t Exchange(PostContext& context, UploadRequest& request, int32_t* outcome);
  int32_t SendBody(PostContext& context, platform::HttpRequest& http, const std::string& boundary,
                   uint32_t totalFileBytes);
  int32_t SendFormField(platform::HttpRequest& http, const std::string& boundary,
                        const FormField& field);
  int32_t SendFilePart(platform::HttpRequest& http, PostContext& context,
                       const std::string& boundary, const FilePart& part, uint32_t& totalSent,
                       uint32_t totalFileBytes);
  int32_t StreamFileBody(PostContext& context, platform::HttpRequest& http,
                         const std::u16string& filePath, platform::InputFile& file,
                         uint32_t& totalSent, uint32_t totalFileBytes);
  // Gathers the answer into the context: false (and no text) when it runs past kAnswerLimit; a
  // failing read keeps the text read so far.
  bool ReadResponseBody(PostContext& context, platform::HttpRequest& http);
};

// Calls the sink operation that matches a transport event.
void OnInternetStatus(PostContext& context, uint32_t event, const void* info);

}  // namespace onlineupload
