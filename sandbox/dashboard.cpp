// dashboard.cpp - the sandbox's own pages for host developers: every published video with its
// service, account, metadata, size, player and watch page, the sign-ins with their granted scope,
// and the request inspector.
#include "sandbox/dashboard.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "sandbox/dashboard_pages.h"
#include "sandbox/dashboard_style.h"
#include "sandbox/responses.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox {
namespace {

// Answers the dashboard's own addresses from the store and, where there is one, the request
// inspector. DashboardResponse lets GET and HEAD through and picks an answer by path; anything
// below "/videos/" goes to VideoResponse, which splits service and id, looks the video up and
// returns its page, its file or its watch page. A nullopt travels back up unchanged and means that
// the dashboard has no such address. The JSON answers are joined by hand, so each text value has
// to pass through JsonString.
std::string VideoJson(const StoredVideo& video) {
  std::string json =
      "{\"service\":" + JsonString(video.service) + ",\"id\":" + JsonString(video.id) +
      ",\"account\":" + JsonString(video.accountId) + ",\"title\":" + JsonString(video.title) +
      ",\"description\":" + JsonString(video.description) +
      ",\"fileName\":" + JsonString(video.fileName) + ",\"size\":" + std::to_string(video.size) +
      ",\"file\":" + JsonString(video.filePath) + ",\"metadata\":{";
  // The list's trick of testing json.size() does not work here, because json already holds the
  // video's other fields; the flag decides about the comma instead.
  bool first = true;
  for (const auto& [key, value] : video.metadata) {
    json += (first ? "" : ",") + JsonString(key) + ":" + JsonString(value);
    first = false;
  }
  return json + "}}";
}

// A size above 1 means something follows the opening bracket, so a comma is due before the next
// video. An empty store gives "[]".
Response ListJson(const DashboardView& view) {
  std::string json = "[";
  for (const StoredVideo& video : view.store.Videos())
    json += (json.size() > 1 ? "," : "") + VideoJson(video);
  return JsonResponse(200, json + "]");
}

Response RequestsJson(const DashboardView& view) {
  std::string json = "[";
  // Without an inspector the answer is still a valid empty array.
  if (view.inspector != nullptr) {
    for (const InspectedRequest& entry : view.inspector->Entries()) {
      json +=
          std::string(json.size() > 1 ? "," : "") + "{\"number\":" + std::to_string(entry.number) +
          ",\"time_ms\":" + std::to_string(entry.timeMs) +
          ",\"service\":" + JsonString(entry.service) + ",\"method\":" + JsonString(entry.method) +
          ",\"host\":" + JsonString(entry.host) + ",\"target\":" + JsonString(entry.target) +
          ",\"status\":" + std::to_string(entry.status) + "}";
    }
  }
  return JsonResponse(200, json + "]");
}

// The refresh script reads the members "videos" and "requests" by name and reloads the page when
// either number changes, so both names must match it.
Response StateJson(const DashboardView& view) {
  const uint64_t requests = view.inspector != nullptr ? view.inspector->Count() : 0;
  return JsonResponse(200, "{\"videos\":" + std::to_string(view.store.Videos().size()) +
                               ",\"requests\":" + std::to_string(requests) + "}");
}

// A type a browser's player accepts when the upload named none of use.
std::string PlayableType(const StoredVideo& video) {
  // application/octet-stream says nothing about the format, so it counts like a missing type and
  // the file name decides.
  if (!video.contentType.empty() && video.contentType != "application/octet-stream")
    return video.contentType;
  const std::string& name = video.fileName;
  const size_t dot = name.find_last_of('.');
  // Only the text after the last dot counts: "a.b.mp4" gives "mp4", and a name without a dot gives
  // an empty extension, which ends in the generic type.
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (extension == "mp4" || extension == "m4v") return "video/mp4";
  if (extension == "webm") return "video/webm";
  if (extension == "mov") return "video/quicktime";
  if (extension == "ogv") return "video/ogg";
  return "application/octet-stream";
}

// The first and last byte a "Range: bytes=FIRST-[LAST]" header asks for; nullopt for any other
// form (the whole file is sent then).
std::optional<std::pair<uint64_t, uint64_t>> RequestedRange(const Request& request, uint64_t size) {
  const std::string* range = request.Find("Range");
  // An empty file has no last byte, and size - 1 below would wrap around to a huge number.
  if (range == nullptr || !range->starts_with("bytes=") || size == 0) return std::nullopt;
  const std::string byteRange = range->substr(6);
  const size_t dash = byteRange.find('-');
  // A dash in front is the "last N bytes" form and a comma means several ranges; both get the
  // whole file.
  if (dash == std::string::npos || dash == 0 || byteRange.find(',') != std::string::npos)
    return std::nullopt;
  try {
    size_t used = 0;
    const uint64_t first = std::stoull(byteRange.substr(0, dash), &used);
    // stoull stops quietly at the first character that is no digit, so the count of characters
    // used must reach the dash: "12x-20" uses 2 of 3 and is turned down.
    if (used != dash) return std::nullopt;
    uint64_t last = size - 1;
    if (dash + 1 < byteRange.size()) {
      last = std::stoull(byteRange.substr(dash + 1), &used);
      if (used != byteRange.size() - dash - 1) return std::nullopt;
    }
    // Must come before the first > last test: for "1500-" on a 1000-byte file last is 999, and
    // that test would return nullopt and send the whole file instead of the 416.
    if (first >= size) return std::make_pair(first, first);  // answered 416
    if (first > last) return std::nullopt;
    // An end beyond the file is cut to its last byte: "0-5000" on 1000 bytes becomes 0 to 999.
    return std::make_pair(first, std::min(last, size - 1));
  } catch (const std::exception&) {
    // stoull throws when there are no digits or the number does not fit; such a header is treated
    // as absent.
    return std::nullopt;
  }
}

// The file, or the part a player asks for: at most kLargestRangePart bytes of it, so that a
// player over a large upload does not make the sandbox read the whole file into memory.
Response FileResponse(const StoredVideo& video, const Request& request) {
  constexpr uint64_t kLargestRangePart = 8u << 20;
  std::ifstream file(video.filePath, std::ios::binary);
  if (!file) return TextResponse(404, "the file is gone\n");
  const auto range = RequestedRange(request, video.size);
  // RequestedRange reports a start beyond the end as a pair, not as nullopt, so this has to be
  // tested before the pair is used to read.
  if (range && range->first >= video.size) {
    Response refused = TextResponse(416, "");
    refused.headers.push_back({"Content-Range", "bytes */" + std::to_string(video.size)});
    return refused;
  }
  if (!range) {
    std::ostringstream bytes;
    bytes << file.rdbuf();
    Response whole = TextResponse(200, bytes.str(), PlayableType(video));
    whole.headers.push_back({"Accept-Ranges", "bytes"});
    return whole;
  }
  // The range is inclusive, hence the - 1: "bytes=0-" on a file of 20,000,000 bytes gives last =
  // 8,388,607 and a part of 8,388,608 bytes. Content-Range tells the player where the part ended,
  // so it can ask for the rest.
  const uint64_t last = std::min(range->second, range->first + kLargestRangePart - 1);
  std::string part(last - range->first + 1, '\0');
  file.seekg(static_cast<std::streamoff>(range->first));
  file.read(part.data(), static_cast<std::streamsize>(part.size()));
  // The file on disk may be shorter than the stored size; the part shrinks to what was read, and
  // Content-Range is worked out from that length.
  part.resize(static_cast<size_t>(file.gcount()));
  Response partial = TextResponse(206, part, PlayableType(video));
  partial.headers.push_back({"Accept-Ranges", "bytes"});
  partial.headers.push_back({"Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                                  std::to_string(range->first + part.size() - 1) +
                                                  "/" + std::to_string(video.size)});
  return partial;
}

Response WatchResponse(const StoredVideo& video, const DashboardView& view) {
  // Calling an empty std::function throws, so an unset watchPage is handled like a video without a
  // page.
  auto page = view.watchPage ? view.watchPage(video) : std::nullopt;
  if (!page)
    return HtmlResponse(404, HtmlPage("No watch page", "<p>This service shows no watch page.</p>"));
  return std::move(*page);
}

std::optional<Response> VideoResponse(const Request& request, const std::string& rest,
                                      const DashboardView& view) {
  std::string path = rest;
  std::string part;
  // The suffix is cut off before the split, as the rest of the path after the first slash is taken
  // as the id.
  for (const char* suffix : {"/file", "/watch"}) {
    if (path.ends_with(suffix)) {
      part = suffix;
      path.resize(path.size() - part.size());
    }
  }
  const size_t slash = path.find('/');
  if (slash == std::string::npos) return std::nullopt;
  // Decoding comes after the split, so a "%2F" inside a name does not act as the separator. This
  // undoes the encoding that VideoPath applies.
  const auto service = PercentDecode(path.substr(0, slash), false);
  const auto id = PercentDecode(path.substr(slash + 1), false);
  if (!service || !id) return std::nullopt;
  const auto video = view.store.FindVideo(*service, *id);
  if (!video) return std::nullopt;
  if (part == "/file") return FileResponse(*video, request);
  if (part == "/watch") return WatchResponse(*video, view);
  return HtmlResponse(200, VideoPage(*video, view));
}

}  // namespace

std::optional<Response> DashboardResponse(const Request& request, const DashboardView& view) {
  if (request.method != "GET" && request.method != "HEAD") return std::nullopt;
  if (request.path == "/") {
    const auto query = FormFields::Parse(request.query);
    // A query that cannot be parsed, or one without "service", shows the requests of every
    // service.
    const std::string* service = query ? query->Find("service") : nullptr;
    return HtmlResponse(200, DashboardPage(view, service != nullptr ? *service : ""));
  }
  if (request.path == "/dashboard.css")
    return TextResponse(200, kDashboardStylesheet, "text/css; charset=utf-8");
  if (request.path == "/state.json") return StateJson(view);
  if (request.path == "/videos.json") return ListJson(view);
  if (request.path == "/requests.json") return RequestsJson(view);
  if (!request.path.starts_with("/videos/")) return std::nullopt;
  // 8 is the length of "/videos/", so VideoResponse receives "SERVICE/ID" with a possible suffix.
  return VideoResponse(request, request.path.substr(8), view);
}

}  // namespace onlineupload::sandbox
