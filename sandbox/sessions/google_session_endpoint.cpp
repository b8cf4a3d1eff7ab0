// google_session_endpoint.cpp - a session of Google's resumable upload protocol: PUT with
// Content-Range carries bytes, "bytes */N" asks the status, 308 with Range until complete.
#include "sandbox/sessions/google_session_endpoint.h"

#include <string>

namespace onlineupload::sandbox {
namespace {

struct ContentRange {
  bool statusQuery = false;  // "bytes */N"
  uint64_t first = 0;
  uint64_t last = 0;
  uint64_t total = 0;
};

std::optional<ContentRange> ParseContentRange(std::string_view value) {
  if (!value.starts_with("bytes ")) return std::nullopt;
  value.remove_prefix(6);
  const size_t slash = value.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  ContentRange range;
  const std::optional<uint64_t> total = DecimalNumber(value.substr(slash + 1));
  if (!total) return std::nullopt;
  range.total = *total;
  const std::string_view span = value.substr(0, slash);
  if (span == "*") {
    range.statusQuery = true;
    return range;
  }
  const size_t dash = span.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::optional<uint64_t> first = DecimalNumber(span.substr(0, dash));
  const std::optional<uint64_t> last = DecimalNumber(span.substr(dash + 1));
  if (!first || !last || *last < *first) return std::nullopt;
  range.first = *first;
  range.last = *last;
  return range;
}

// Not complete yet: Range names the bytes held, none when there are none.
Response Incomplete(const UploadSessionState& session) {
  Response response;
  response.status = 308;
  response.reason = "Resume Incomplete";
  if (session.offset > 0)
    response.headers.push_back({"Range", "bytes=0-" + std::to_string(session.offset - 1)});
  return response;
}

Response Progress(UploadSessionStore& store, std::string_view id,
                  const SessionCompletion& complete) {
  const std::optional<UploadSessionState> session = store.Find(id);
  if (!session) return SessionStatus(404, "Not Found", true);
  return session->Complete() ? complete(*session) : Incomplete(*session);
}

}  // namespace

Response AnswerGoogleSession(UploadSessionStore& store, std::string_view id, const Request& request,
                             const SessionCompletion& complete) {
  const std::optional<UploadSessionState> session = store.Find(id);
  if (!session) return SessionStatus(404, "Not Found", true);
  if (session->gone) return SessionStatus(410, "Gone", true);
  if (request.method != "PUT") return SessionStatus(405, "Method Not Allowed", true);
  const std::string* header = request.Find("Content-Range");
  if (header == nullptr && session->length == 0) return Progress(store, id, complete);
  // Without Content-Range the body is the whole file.
  std::optional<ContentRange> range = header ? ParseContentRange(*header)
                                             : std::optional<ContentRange>(ContentRange{
                                                   false, 0, session->length - 1, session->length});
  if (!range || range->total != session->length)
    return SessionStatus(400, "Failed to parse Content-Range header.", true);
  if (range->statusQuery) return Progress(store, id, complete);
  if (const std::optional<int> failed =
          AppendFailureStatus(store.AppendBody(id, range->first, request)))
    return SessionStatus(*failed, "The bytes do not follow the ones received.", true);
  return Progress(store, id, complete);
}

}  // namespace onlineupload::sandbox
