// dashboard.cpp - the sandbox's own pages: every published video with its metadata, size and
// service, the sign-ins with their granted scope, one video's details and its file.
#include "sandbox/dashboard.h"

#include <fstream>
#include <sstream>

#include "sandbox/responses.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox {
namespace {

std::string VideoPath(const StoredVideo& video) {
  return "/videos/" + PercentEncode(video.service) + "/" + PercentEncode(video.id);
}

std::string MetadataText(const StoredVideo& video) {
  std::string text;
  for (const auto& [key, value] : video.metadata) {
    if (!text.empty()) text += "; ";
    text += key + "=" + value;
  }
  return text;
}

std::string VideoRow(const StoredVideo& video, const DashboardView& view) {
  const std::string watch = view.watchUrl ? view.watchUrl(video) : "";
  std::string row = "<tr><td>" + EscapeHtml(video.service) + "</td><td><a href=\"" +
                    EscapeHtml(VideoPath(video)) + "\">" + EscapeHtml(video.id) + "</a></td><td>" +
                    EscapeHtml(video.title) + "</td><td>" + EscapeHtml(video.description) +
                    "</td><td>" + std::to_string(video.size) + "</td><td>" +
                    EscapeHtml(video.accountId) + "</td><td>" + EscapeHtml(MetadataText(video)) +
                    "</td><td>";
  if (!watch.empty()) row += "<a href=\"" + EscapeHtml(watch) + "\">" + EscapeHtml(watch) + "</a>";
  return row + "</td></tr>\n";
}

// Each issued access token's account, application and granted scope; the token itself stays
// off the page.
std::string SignInTable(const SandboxStore& store) {
  std::string html =
      "<h2>Sign-ins</h2>\n<table border=\"1\">\n<tr><th>service</th><th>account</th>"
      "<th>application</th><th>granted scope</th><th>state</th></tr>\n";
  for (const Grant& grant : store.Grants()) {
    if (grant.kind != "access_token") continue;
    const GrantState state = store.Check(grant.service, grant.kind, grant.value);
    html += "<tr><td>" + EscapeHtml(grant.service) + "</td><td>" + EscapeHtml(grant.accountId) +
            "</td><td>" + EscapeHtml(grant.clientId) + "</td><td class=\"scope\">" +
            EscapeHtml(grant.scope) + "</td><td>" + GrantStateName(state) + "</td></tr>\n";
  }
  return html + "</table>\n";
}

Response ListPage(const DashboardView& view) {
  const auto videos = view.store.Videos();
  std::string html = "<h1>onlineupload sandbox</h1>\n<h2>Published videos (" +
                     std::to_string(videos.size()) +
                     ")</h2>\n<table border=\"1\">\n<tr><th>service</th><th>id</th><th>title</th>"
                     "<th>description</th><th>bytes</th><th>account</th><th>metadata</th><th>watch "
                     "page</th></tr>\n";
  for (const StoredVideo& video : videos) html += VideoRow(video, view);
  html += "</table>\n" + SignInTable(view.store) + "<h2>Demo credentials and accounts</h2>\n<pre>";
  for (const std::string& line : view.demoLines) html += EscapeHtml(line) + "\n";
  html += "</pre>";
  return HtmlResponse(200, HtmlPage("onlineupload sandbox", html));
}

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

Response DetailPage(const StoredVideo& video, const DashboardView& view) {
  const std::string watch = view.watchUrl ? view.watchUrl(video) : "";
  std::string html = "<h1>" + EscapeHtml(video.title) + "</h1>\n<p>" +
                     EscapeHtml(video.description) + "</p>\n<dl>\n<dt>service</dt><dd>" +
                     EscapeHtml(video.service) + "</dd>\n<dt>id</dt><dd>" + EscapeHtml(video.id) +
                     "</dd>\n<dt>bytes</dt><dd>" + std::to_string(video.size) +
                     "</dd>\n<dt>file name sent</dt><dd>" + EscapeHtml(video.fileName) +
                     "</dd>\n<dt>stored as</dt><dd>" + EscapeHtml(video.filePath) + "</dd>\n";
  for (const auto& [key, value] : video.metadata) {
    html += "<dt>" + EscapeHtml(key) + "</dt><dd>" + EscapeHtml(value) + "</dd>\n";
  }
  html += "</dl>\n<p><a href=\"" + EscapeHtml(VideoPath(video)) + "/file\">download</a>";
  if (!watch.empty()) html += " | watch page: " + EscapeHtml(watch);
  return HtmlResponse(200, HtmlPage(video.title, html + "</p>"));
}

Response FileResponse(const StoredVideo& video) {
  std::ifstream file(video.filePath, std::ios::binary);
  if (!file) return TextResponse(404, "the file is gone\n");
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return TextResponse(200, bytes.str(),
                      video.contentType.empty() ? "application/octet-stream" : video.contentType);
}

}  // namespace

std::optional<Response> DashboardResponse(const Request& request, const DashboardView& view) {
  if (request.method != "GET" && request.method != "HEAD") return std::nullopt;
  if (request.path == "/") return ListPage(view);
  if (request.path == "/videos.json") return ListJson(view);
  if (!request.path.starts_with("/videos/")) return std::nullopt;
  std::string rest = request.path.substr(8);
  const bool wantsFile = rest.ends_with("/file");
  if (wantsFile) rest.resize(rest.size() - 5);
  const size_t slash = rest.find('/');
  if (slash == std::string::npos) return std::nullopt;
  const auto service = PercentDecode(rest.substr(0, slash), false);
  const auto id = PercentDecode(rest.substr(slash + 1), false);
  if (!service || !id) return std::nullopt;
  const auto video = view.store.FindVideo(*service, *id);
  if (!video) return std::nullopt;
  return wantsFile ? FileResponse(*video) : DetailPage(*video, view);
}

}  // namespace onlineupload::sandbox
