// dashboard_pages.cpp - the dashboard's HTML: the page with the videos and the request inspector,
// and one video's page.
#include "sandbox/dashboard_pages.h"

#include "sandbox/dashboard_style.h"
#include "sandbox/generation.h"
#include "sandbox/utc_text.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox {
namespace {

// Builds the dashboard's two HTML pages by joining strings. DashboardPage stacks the video cards,
// the sign-ins, the inspector's table and the demo lines; VideoPage shows one card; both hand
// their body to Page for the frame. Stored and received text goes through EscapeHtml where it
// enters the markup. Helpers such as AccountName and HeaderLines therefore return plain text that
// the caller escapes, while Field, Player or RequestRow return finished markup, which a second
// escaping would show as source.
std::string Page(const std::string& title, const std::string& body, bool refresh) {
  std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                     EscapeHtml(title) +
                     "</title>\n<link rel=\"stylesheet\" href=\"/dashboard.css\"></head>\n<body>\n"
                     "<header><h1>onlineupload sandbox</h1><a href=\"/\">videos</a>"
                     "<a href=\"/#sign-ins\">sign-ins</a><a href=\"/#requests\">requests</a>"
                     "<a href=\"/#accounts\">accounts</a>"
                     "</header>\n<main>\n" +
                     body + "\n</main>\n";
  // The script goes in unescaped, as it would not run otherwise.
  if (refresh) html += std::string("<script>") + kDashboardRefreshScript + "</script>\n";
  return html + "</body></html>\n";
}

// Gives "Ann (42)" for a known account and the bare id "42" when the store has none. The result is
// plain text; Field escapes it.
std::string AccountName(const StoredVideo& video, const DashboardView& view) {
  const auto account = view.store.FindAccount(video.service, video.accountId);
  return account ? account->name + " (" + video.accountId + ")" : video.accountId;
}

std::string TimeText(int64_t secondsSince1970) {
  return UtcText(secondsSince1970, "%Y-%m-%d %H:%M:%S UTC");
}

std::string ClockText(int64_t milliseconds) {
  const std::string ms = std::to_string(1000 + milliseconds % 1000).substr(1);
  return UtcText(milliseconds / 1000, "%H:%M:%S") + "." + ms;
}

std::string Field(const std::string& name, const std::string& value) {
  return "<dt>" + EscapeHtml(name) + "</dt><dd>" + EscapeHtml(value) + "</dd>";
}

// Every field of the video, the metadata included.
std::string Fields(const StoredVideo& video, const DashboardView& view) {
  std::string html =
      "<dl>" + Field("service", video.service) + Field("id", video.id) +
      Field("account", AccountName(video, view)) + Field("generation", GenerationOf(video)) +
      Field("description", video.description) +
      Field("size", std::to_string(video.size) + " bytes") +
      Field("file name sent", video.fileName) + Field("content type", video.contentType) +
      Field("published", TimeText(video.publishedAt));
  // Every field the service keeps, in one line as "key=value; key=value".
  std::string metadata;
  for (const auto& [key, value] : video.metadata)
    metadata += (metadata.empty() ? "" : "; ") + key + "=" + value;
  if (!metadata.empty())
    html += "<dt>metadata</dt><dd class=\"metadata\">" + EscapeHtml(metadata) + "</dd>";
  return html + "</dl>";
}

// preload="metadata" asks the browser for little more than length and dimensions until play is
// pressed, which matters on a page with many cards. The source is the video's "/file" address,
// where range requests are answered.
std::string Player(const StoredVideo& video) {
  return "<video controls preload=\"metadata\" src=\"" + EscapeHtml(VideoPath(video)) +
         "/file\"></video>";
}

std::string WatchLinks(const StoredVideo& video, const DashboardView& view) {
  // An unset watchUrl gives the same empty text as a service without watch pages, and the link is
  // then left out.
  const std::string watch = view.watchUrl ? view.watchUrl(video) : "";
  std::string html = "<p><a href=\"" + EscapeHtml(VideoPath(video)) +
                     "\">details</a> · <a href=\"" + EscapeHtml(VideoPath(video)) +
                     "/file\">file</a>";
  if (!watch.empty()) {
    // The link leads to the sandbox's own "/watch" address, while the service's address is shown
    // as text only. This piece closes the first paragraph and opens a second, so the closing tag
    // at the end fits both cases.
    html += " · <a class=\"watch\" href=\"" + EscapeHtml(VideoPath(video)) +
            "/watch\">watch page</a></p>\n<p class=\"wrap\">on the service: <code>" +
            EscapeHtml(watch) + "</code>";
  }
  return html + "</p>";
}

// The service name doubles as a CSS class on the badge, which is how the stylesheet gives a
// service its colour; a name without a rule there keeps the default one.
std::string VideoCard(const StoredVideo& video, const DashboardView& view) {
  return "<article class=\"video\" data-service=\"" + EscapeHtml(video.service) + "\"><h3>" +
         EscapeHtml(video.title.empty() ? "(no title)" : video.title) +
         "</h3><span class=\"badge " + EscapeHtml(video.service) + "\">" +
         EscapeHtml(video.service) + "</span>\n" + Player(video) + "\n" + Fields(video, view) +
         "\n" + WatchLinks(video, view) + "</article>\n";
}

std::string HeaderLines(const InspectedRequest& request) {
  std::string text;
  for (const HeaderField& header : request.headers)
    text += header.name + ": " + header.value + "\n";
  return text;
}

std::string RequestRow(const InspectedRequest& request) {
  // Redirects count as good. Status 0, shown as "none", falls outside the range and is marked as
  // an error.
  const bool ok = request.status >= 200 && request.status < 400;
  const std::string status = request.status == 0 ? "none" : std::to_string(request.status);
  // bodyLength is the full length and bodyStart the part that was kept. With 5000 bytes received
  // and 2000 kept, the summary says 5000 and the text ends in "...".
  std::string body = request.bodyLength == 0
                         ? "<span class=\"empty\">no body</span>"
                         : "<details><summary>" + std::to_string(request.bodyLength) +
                               " bytes</summary><pre>" + EscapeHtml(request.bodyStart) +
                               (request.bodyLength > request.bodyStart.size() ? "\n..." : "") +
                               "</pre></details>";
  return "<tr class=\"request\" data-service=\"" + EscapeHtml(request.service) + "\"><td>" +
         std::to_string(request.number) + "</td><td>" + ClockText(request.timeMs) + "</td><td>" +
         EscapeHtml(request.service) + "</td><td>" + EscapeHtml(request.method) +
         "</td><td class=\"wrap\">" + (request.secure ? "https://" : "http://") +
         EscapeHtml(request.host) + EscapeHtml(request.target) + "</td><td class=\"" +
         (ok ? "status-ok" : "status-error") + "\">" + status + "</td><td><details><summary>" +
         std::to_string(request.headers.size()) + " headers</summary><pre>" +
         EscapeHtml(HeaderLines(request)) + "</pre></details></td><td>" + body + "</td></tr>\n";
}

// Reads view.inspector without a test, so the caller must have checked it for null, as
// DashboardPage does.
std::string Inspector(const DashboardView& view, const std::string& filter) {
  std::string html =
      "<h2 id=\"requests\">Requests the services received</h2>\n<p class=\"filter\">"
      "<a href=\"/#requests\"" +
      std::string(filter.empty() ? " class=\"chosen\"" : "") + ">all</a>";
  for (const std::string& service : view.services) {
    // The name is percent-encoded for the query and HTML-escaped for the label. The fragment keeps
    // the browser at the table after the page loads.
    html += "<a href=\"/?service=" + PercentEncode(service) + "#requests\"" +
            (filter == service ? " class=\"chosen\"" : "") + ">" + EscapeHtml(service) + "</a>";
  }
  html +=
      "</p>\n<p class=\"empty\">Tokens, secrets and signatures are masked.</p>\n"
      "<table id=\"inspector\"><tr><th>#</th><th>time (UTC)</th><th>service</th><th>method</th>"
      "<th>address</th><th>status</th><th>headers</th><th>body</th></tr>\n";
  const auto entries = view.inspector->Entries();
  // Walks the entries backwards, so the last one recorded stands at the top. A filter that matches
  // no service leaves just the heading row.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (filter.empty() || entry->service == filter) html += RequestRow(*entry);
  }
  return html + "</table>\n";
}

// Each issued access token's account, application and granted scope; the token itself stays
// off the page.
std::string SignIns(const SandboxStore& store) {
  std::string html =
      "<h2 id=\"sign-ins\">Sign-ins</h2>\n<table id=\"sign-ins-table\"><tr><th>service</th>"
      "<th>account</th><th>application</th><th>granted scope</th><th>generation</th>"
      "<th>state</th></tr>\n";
  for (const Grant& grant : store.Grants()) {
    if (!IsSignInToken(grant)) continue;
    const GrantState state = store.Check(grant.service, grant.kind, grant.value);
    const auto account = store.FindAccount(grant.service, grant.accountId);
    html += "<tr><td>" + EscapeHtml(grant.service) + "</td><td>" +
            EscapeHtml(account ? account->name + " (" + grant.accountId + ")" : grant.accountId) +
            "</td><td>" + EscapeHtml(grant.clientId) + "</td><td class=\"scope\">" +
            EscapeHtml(grant.scope) + "</td><td class=\"generation\">" + GenerationOf(grant) +
            "</td><td>" + GrantStateName(state) + "</td></tr>\n";
  }
  return html + "</table>\n";
}

}  // namespace

// Both parts are encoded, so a slash or question mark in an id does not change the path's shape;
// VideoResponse decodes them after splitting.
std::string VideoPath(const StoredVideo& video) {
  return "/videos/" + PercentEncode(video.service) + "/" + PercentEncode(video.id);
}

std::string DashboardPage(const DashboardView& view, const std::string& serviceFilter) {
  const auto videos = view.store.Videos();
  std::string html = "<h2>Published videos (" + std::to_string(videos.size()) + ")</h2>\n";
  if (videos.empty())
    html += "<p class=\"empty\">Nothing published yet; this page reloads as uploads arrive.</p>\n";
  html += "<section class=\"videos\">\n";
  // Backwards like the request table, so the store's last video comes first.
  for (auto video = videos.rbegin(); video != videos.rend(); ++video)
    html += VideoCard(*video, view);
  html += "</section>\n";
  html += SignIns(view.store);
  // Without an inspector the whole section is left out, and serviceFilter has no effect.
  if (view.inspector != nullptr) html += Inspector(view, serviceFilter);
  html += "<h2 id=\"accounts\">Demo applications and accounts</h2>\n<pre>";
  for (const std::string& line : view.demoLines) html += EscapeHtml(line) + "\n";
  return Page("onlineupload sandbox", html + "</pre>", true);
}

// Passes the title unescaped because Page escapes it. An untitled video 12 is called "video 12" in
// the browser's title and "(no title)" on its card. There is no refresh script here, so this page
// stays as loaded.
std::string VideoPage(const StoredVideo& video, const DashboardView& view) {
  return Page(video.title.empty() ? "video " + video.id : video.title,
              "<section class=\"videos\">" + VideoCard(video, view) +
                  "</section>\n<p>stored as <code>" + EscapeHtml(video.filePath) + "</code></p>",
              false);
}

}  // namespace onlineupload::sandbox
