// web_pages.cpp - the Dailymotion web host: the page at the registered redirect address and the
// watch pages of published videos.
#include "sandbox/services/dailymotion/web_pages.h"

#include "sandbox/responses.h"
#include "sandbox/services/dailymotion/dailymotion_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::dailymotion {
namespace {

Response HomePage() {
  return HtmlResponse(
      200, HtmlPage("Dailymotion - Online videos", "<h1>Dailymotion</h1>\n<p>Welcome back.</p>"));
}

Response WatchPage(const std::string& id, ServiceContext& context) {
  const auto video = context.store.FindVideo(kServiceName, id);
  const auto meta = [&](const char* key) {
    const auto found = video->metadata.find(key);
    return found == video->metadata.end() ? std::string() : found->second;
  };
  if (!video || meta("published") != "true") {  // meta is read only for a video that exists
    return HtmlResponse(404, HtmlPage("Dailymotion - Video not found",
                                      "<h1>This video does not exist or is not published.</h1>"));
  }
  return HtmlResponse(
      200, HtmlPage(video->title + " - Dailymotion",
                    "<h1 id=\"title\">" + EscapeHtml(video->title) + "</h1>\n<p id=\"channel\">" +
                        EscapeHtml(meta("channel")) + "</p>\n<p id=\"description\">" +
                        EscapeHtml(video->description) + "</p>\n<p id=\"tags\">" +
                        EscapeHtml(meta("tags")) + "</p>\n<p>" + std::to_string(video->size) +
                        " bytes, uploaded by " + EscapeHtml(video->accountId) +
                        (meta("private") == "true" ? ", private" : "") + "</p>"));
}

}  // namespace

std::optional<Response> WebPage(const Request& request, ServiceContext& context) {
  if (request.method != "GET" && request.method != "HEAD") return std::nullopt;
  if (request.path == "/" || request.path == "/en") return HomePage();
  if (request.path.starts_with("/video/")) {
    const std::string rest = request.path.substr(7);
    return WatchPage(rest.substr(0, rest.find('_')), context);
  }
  return std::nullopt;
}

}  // namespace onlineupload::sandbox::dailymotion
