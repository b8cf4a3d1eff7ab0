// watch_page.cpp - a published video's page on the YouTube web host (/watch?v=ID).
#include "sandbox/services/youtube/watch_page.h"

#include "sandbox/responses.h"
#include "sandbox/services/youtube/youtube_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::youtube {

std::string WatchPageAddress(const std::string& id) {
  return std::string("http://") + kWebHost + "/watch?v=" + id;
}

Response WatchPage(const Request& request, ServiceContext& context) {
  const auto query = FormFields::Parse(request.query);
  const std::string* id = query ? query->Find("v") : nullptr;
  const auto video = id != nullptr ? context.store.FindVideo(kServiceName, *id) : std::nullopt;
  if (!video) {
    return HtmlResponse(404, HtmlPage("YouTube", "<h1>This video is unavailable.</h1>"));
  }
  std::string details;
  for (const auto& [key, value] : video->metadata)
    details += "<li>" + EscapeHtml(key) + ": <span id=\"" + EscapeHtml(key) + "\">" +
               EscapeHtml(value) + "</span></li>\n";
  return HtmlResponse(
      200, HtmlPage(video->title + " - YouTube",
                    "<h1 id=\"title\">" + EscapeHtml(video->title) +
                        "</h1>\n<p id=\"description\">" + EscapeHtml(video->description) +
                        "</p>\n<ul>\n" + details + "</ul>\n<p>" + std::to_string(video->size) +
                        " bytes, uploaded by account " + EscapeHtml(video->accountId) + "</p>"));
}

}  // namespace onlineupload::sandbox::youtube
