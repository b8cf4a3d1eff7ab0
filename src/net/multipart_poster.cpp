// multipart_poster.cpp - sends an UploadRequest as one streaming multipart/form-data POST.
#include "net/multipart_poster.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "base/abi_text.h"
#include "base/status.h"
#include "net/answer_text.h"
#include "net/file_stream.h"
#include "net/multipart_layout.h"
#include "net/request_target.h"
#include "platform/codepage.h"
#include "platform/errors.h"

namespace onlineupload {
namespace {

using platform::ConvertWideToNarrow;
using platform::ConvertWideToUtf8;

int32_t FailWith(uint32_t error) {
  platform::SetLastError(error);
  return platform::StatusFromError(static_cast<int32_t>(error));
}

bool WriteAll(platform::HttpRequest& http, std::string_view bytes) {
  uint32_t written = 0;
  return http.Write(bytes.data(), static_cast<uint32_t>(bytes.size()), written);
}

// Seeded once per process, so boundaries differ from run to run.
uint32_t DrawBoundaryNumber() {
  static std::mutex mutex;
  static std::mt19937 generator{std::random_device{}()};
  std::lock_guard<std::mutex> lock(mutex);
  return std::uniform_int_distribution<uint32_t>(0, 0x7FFF)(generator);
}

std::unique_ptr<platform::HttpRequest> OpenPostRequest(
    const UploadRequest& request, platform::HttpSession& session,
    std::unique_ptr<platform::HttpConnection>& connection) {
  connection = session.Connect(ConvertWideToUtf8(request.host),
                               static_cast<uint16_t>(request.port), request.port == 443);
  if (!connection) return nullptr;
  std::u16string target = request.path.empty() ? u"/" : request.path;
  target += request.query;
  return connection->OpenRequest("POST", EncodeRequestTarget(ConvertWideToUtf8(target)));
}

bool AddRequestHeaders(platform::HttpRequest& http, const UploadRequest& request,
                       const std::u16string& boundary) {
  if (!http.AddHeader("Content-Type: multipart/form-data; boundary=" + ConvertWideToUtf8(boundary)))
    return false;
  // In the code page of the part headers, so a header line can name a part as its header does.
  for (const std::u16string& line : request.headerLines) {
    if (!http.AddHeader(ConvertWideToNarrow(line))) return false;
  }
  return true;
}

}  // namespace

void OnInternetStatus(PostContext& context, uint32_t event, const void* info) {
  UploadProgress& sink = *context.sink;
  void* text = const_cast<void*>(info);
  auto count = [info] { return info ? *static_cast<const uint32_t*>(info) : 0u; };
  switch (event) {
    case platform::kEventResolvingName: sink.OnResolvingName(text); break;
    case platform::kEventNameResolved: sink.OnNameResolved(text); break;
    case platform::kEventConnectingToServer: sink.OnConnectingToServer(text); break;
    case platform::kEventConnectedToServer: sink.OnConnectedToServer(text); break;
    case platform::kEventSendingRequest: sink.OnSendingRequest(); break;
    case platform::kEventRequestSent: sink.OnRequestSent(count()); break;
    case platform::kEventReceivingResponse: sink.OnReceivingResponse(); break;
    case platform::kEventResponseReceived: sink.OnResponseReceived(count()); break;
    case platform::kEventClosingConnection: sink.OnClosingConnection(); break;
    case platform::kEventConnectionClosed: sink.OnConnectionClosed(); break;
    default: break;
  }
}

std::u16string MultipartPoster::MakeBoundary() {
  char digits[13];
  std::snprintf(digits, sizeof digits, "%04X%04X%04X", DrawBoundaryNumber(), DrawBoundaryNumber(),
                DrawBoundaryNumber());
  std::u16string boundary(27, u'-');
  for (const char* p = digits; *p; ++p) boundary += static_cast<char16_t>(*p);
  return boundary;
}

uint64_t MultipartPoster::MeasureBody(const PostContext& context, const std::string& boundary,
                                      uint64_t& totalFileBytes) {
  totalFileBytes = 0;
  uint64_t length = 0;
  for (const FormField& field : context.request->formFields) {
    length += FormFieldHeader(boundary, field.name).size() + field.value.size() + kCrlf.size();
  }
  for (const FilePart& part : context.request->fileParts) {
    uint64_t size = 0;
    platform::InputFile file;
    if (file.Open(part.filePath) && !file.Size(size)) size = 0;
    totalFileBytes += size;
    length += FilePartHeader(boundary, ConvertWideToNarrow(part.fieldName),
                             ConvertWideToNarrow(platform::FileNameOfPath(part.filePath)),
                             ConvertWideToNarrow(part.contentType))
                  .size() +
              size + kCrlf.size();
  }
  return length + ClosingDelimiter(boundary).size();
}

int32_t MultipartPoster::Post(PostContext& context, UploadRequest& request, int32_t* outcome) {
  const int32_t status = Exchange(context, request, outcome);
  return status != kStatusOk && context.Abandoned() ? kStatusCancelled : status;
}

int32_t MultipartPoster::Exchange(PostContext& context, UploadRequest& request, int32_t* outcome) {
  context.request = &request;
  context.outcome = outcome;

  platform::HttpSession session(kUserAgent);
  session.SetCancellation(context.abandonment);
  session.SetStatusCallback(
      [&context](uint32_t event, const void* info) { OnInternetStatus(context, event, info); });
  std::unique_ptr<platform::HttpConnection> connection;
  std::unique_ptr<platform::HttpRequest> http = OpenPostRequest(request, session, connection);
  if (!http) return platform::LastErrorStatus();

  std::u16string boundary = MakeBoundary();
  if (!AddRequestHeaders(*http, request, boundary)) return platform::LastErrorStatus();

  std::string narrowBoundary = ConvertWideToNarrow(boundary);
  uint64_t totalFileBytes = 0;
  uint64_t length = MeasureBody(context, narrowBoundary, totalFileBytes);
  if (length > UINT32_MAX) return FailWith(platform::kErrorFileTooLarge);
  if (!http->BeginSend(static_cast<uint32_t>(length))) return platform::LastErrorStatus();

  int32_t status = SendBody(context, *http, narrowBoundary, static_cast<uint32_t>(totalFileBytes));
  if (status != kStatusOk) return status;
  if (!http->End()) return platform::LastErrorStatus();

  uint32_t code = 0;
  if (http->QueryStatusCode(code)) outcome[1] = static_cast<int32_t>(code);
  if (!ReadResponseBody(context, *http)) return FailWith(platform::kErrorInvalidServerResponse);
  return kStatusOk;
}

int32_t MultipartPoster::SendBody(PostContext& context, platform::HttpRequest& http,
                                  const std::string& boundary, uint32_t totalFileBytes) {
  const std::vector<FormField> formFields = context.request->formFields;
  for (const FormField& field : formFields) {
    int32_t status = SendFormField(http, boundary, field);
    if (status != kStatusOk) return status;
  }
  const std::vector<FilePart> fileParts = context.request->fileParts;
  uint32_t totalSent = 0;
  for (const FilePart& part : fileParts) {
    int32_t status = SendFilePart(http, context, boundary, part, totalSent, totalFileBytes);
    if (status != kStatusOk) return status;
  }
  if (!WriteAll(http, ClosingDelimiter(boundary))) return platform::LastErrorStatus();
  return kStatusOk;
}

int32_t MultipartPoster::SendFormField(platform::HttpRequest& http, const std::string& boundary,
                                       const FormField& field) {
  if (!WriteAll(http, FormFieldHeader(boundary, field.name)) || !WriteAll(http, field.value) ||
      !WriteAll(http, kCrlf))
    return platform::LastErrorStatus();
  return kStatusOk;
}

int32_t MultipartPoster::SendFilePart(platform::HttpRequest& http, PostContext& context,
                                      const std::string& boundary, const FilePart& part,
                                      uint32_t& totalSent, uint32_t totalFileBytes) {
  // The service learns the file's own name, never the directories it lies in.
  std::string header = FilePartHeader(boundary, ConvertWideToNarrow(part.fieldName),
                                      ConvertWideToNarrow(platform::FileNameOfPath(part.filePath)),
                                      ConvertWideToNarrow(part.contentType));
  if (!WriteAll(http, header)) return platform::LastErrorStatus();

  platform::InputFile file;
  if (!file.Open(part.filePath)) return platform::LastErrorStatus();
  context.sink->OnFileBegin(ToAbi(part.filePath));
  int32_t result = StreamFileBody(context, http, part.filePath, file, totalSent, totalFileBytes);
  if (result != kStatusOk) {
    file.Close();
    context.sink->OnFileEnd(ToAbi(part.filePath), result);
    return result;
  }
  context.sink->OnFileEnd(ToAbi(part.filePath), kStatusOk);
  file.Close();
  if (!WriteAll(http, kCrlf)) return platform::LastErrorStatus();
  return kStatusOk;
}

int32_t MultipartPoster::StreamFileBody(PostContext& context, platform::HttpRequest& http,
                                        const std::u16string& filePath, platform::InputFile& file,
                                        uint32_t& totalSent, uint32_t totalFileBytes) {
  uint64_t size = 0;
  if (!file.Size(size)) return platform::LastErrorStatus();
  FileTotals totals{totalSent, totalFileBytes};
  const FileStreamStart start{static_cast<uint32_t>(size), 0, &context.request->rateEstimate};
  const int32_t status = StreamFile(context, http, filePath, file, start, totals);
  totalSent = totals.sent;
  return status;
}

bool MultipartPoster::ReadResponseBody(PostContext& context, platform::HttpRequest& http) {
  return ReadAnswerText(http, context.responseText);
}

}  // namespace onlineupload
