// dashboard.cpp - the sandbox's own pages for host developers: every published video with its
// service, account, metadata, size, player and watch page, the sign-ins with their granted scope,
// and the request inspector.
#include "sandbox/dashboard.h"

#include <fstream>
#include <sstream>

#include "sandbox/dashboard_pages.h"
#include "sandbox/dashboard_style.h"
#include "sandbox/responses.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox {
namespace {

std::string VideoJson(const StoredVideo& video) {
  std::string json =
      "{\"service\":" + JsonString(video.service) + ",\"id\":" + JsonString(video.id) +
      ",\"account\":" + JsonString(video.accountId) + ",\"title\":" + JsonString(video.title) +
      ",\"description\":" + JsonString(video.description) +
      ",\"fileName\":" + JsonString(video.fileName) + ",\"size\":" + std::to_string(video.size) +
      ",\"file\":" + JsonString(video.filePath) + ",\"metadata\":{";
  bool first = true;
  for (const auto& [key, value] : video.metadata) {
    json += (first ? "" : ",") + JsonString(key) + ":" + JsonString(value);
    first = false;
  }
  return json + "}}";
}

Response ListJson(const DashboardView& view) {
  std::string json = "[";
  for (const StoredVideo& video : view.store.Videos())
    json += (json.size() > 1 ? "," : "") + VideoJson(video);
  return JsonResponse(200, json + "]");
}

Response RequestsJson(const DashboardView& view) {
  std::string json = "[";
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

Response StateJson(const DashboardView& view) {
  const uint64_t requests = view.inspector != nullptr ? view.inspector->Count() : 0;
  return JsonResponse(200, "{\"videos\":" + std::to_string(view.store.Videos().size()) +
                               ",\"requests\":" + std::to_string(requests) + "}");
}

// A type a browser's player accepts when the upload named none of use.
std::string PlayableType(const StoredVideo& video) {
  if (!video.contentType.empty() && video.contentType != "application/octet-stream")
    return video.contentType;
  const std::string& name = video.fileName;
  const size_t dot = name.find_last_of('.');
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (extension == "mp4" || extension == "m4v") return "video/mp4";
  if (extension == "webm") return "video/webm";
  if (extension == "mov") return "video/quicktime";
  if (extension == "ogv") return "video/ogg";
  return "application/octet-stream";
}

Response FileResponse(const StoredVideo& video) {
  std::ifstream file(video.filePath, std::ios::binary);
  if (!file) return TextResponse(404, "the file is gone\n");
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return TextResponse(200, bytes.str(), PlayableType(video));
}

Response WatchResponse(const StoredVideo& video, const DashboardView& view) {
  auto page = view.watchPage ? view.watchPage(video) : std::nullopt;
  if (!page)
    return HtmlResponse(404, HtmlPage("No watch page", "<p>This service shows no watch page.</p>"));
  return std::move(*page);
}

std::optional<Response> VideoResponse(const std::string& rest, const DashboardView& view) {
  std::string path = rest;
  std::string part;
  for (const char* suffix : {"/file", "/watch"}) {
    if (path.ends_with(suffix)) {
      part = suffix;
      path.resize(path.size() - part.size());
    }
  }
  const size_t slash = path.find('/');
  if (slash == std::string::npos) return std::nullopt;
  const auto service = PercentDecode(path.substr(0, slash), false);
  const auto id = PercentDecode(path.substr(slash + 1), false);
  if (!service || !id) return std::nullopt;
  const auto video = view.store.FindVideo(*service, *id);
  if (!video) return std::nullopt;
  if (part == "/file") return FileResponse(*video);
  if (part == "/watch") return WatchResponse(*video, view);
  return HtmlResponse(200, VideoPage(*video, view));
}

}  // namespace

std::optional<Response> DashboardResponse(const Request& request, const DashboardView& view) {
  if (request.method != "GET" && request.method != "HEAD") return std::nullopt;
  if (request.path == "/") {
    const auto query = FormFields::Parse(request.query);
    const std::string* service = query ? query->Find("service") : nullptr;
    return HtmlResponse(200, DashboardPage(view, service != nullptr ? *service : ""));
  }
  if (request.path == "/dashboard.css")
    return TextResponse(200, kDashboardStylesheet, "text/css; charset=utf-8");
  if (request.path == "/state.json") return StateJson(view);
  if (request.path == "/videos.json") return ListJson(view);
  if (request.path == "/requests.json") return RequestsJson(view);
  if (!request.path.starts_with("/videos/")) return std::nullopt;
  return VideoResponse(request.path.substr(8), view);
}

}  // namespace onlineupload::sandbox
