// watch_page.cpp - the site's home page and a published video's page (http://vimeo.com/ID).
#include "sandbox/services/vimeo/watch_page.h"

#include "sandbox/responses.h"
#include "sandbox/services/vimeo/vimeo_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::vimeo {
namespace {

bool IsVideoPath(const std::string& path) {
  return path.size() > 1 && path.find_first_not_of("0123456789", 1) == std::string::npos;
}

std::string Metadata(const StoredVideo& video, const std::string& key) {
  const auto found = video.metadata.find(key);
  return found == video.metadata.end() ? "" : found->second;
}

}  // namespace

std::string WatchPageAddress(const std::string& id) {
  return std::string("http://") + kSiteHost + "/" + id;
}

std::optional<Response> WatchPage(const Request& request, ServiceContext& context) {
  if (!IsVideoPath(request.path)) return std::nullopt;
  const auto video = context.store.FindVideo(kServiceName, request.path.substr(1));
  if (!video)
    return HtmlResponse(404, HtmlPage("Vimeo", "<h1>Sorry, we couldn't find that page.</h1>"));
  const std::string title = video->title.empty() ? "Untitled" : video->title;
  return HtmlResponse(
      200,
      HtmlPage(title + " on Vimeo",
               "<h1 id=\"title\">" + EscapeHtml(title) + "</h1>\n<p id=\"description\">" +
                   EscapeHtml(video->description) +
                   "</p>\n<p id=\"tags\">Tags: " + EscapeHtml(Metadata(*video, "tags")) +
                   "</p>\n<p id=\"privacy\">Privacy: " + EscapeHtml(Metadata(*video, "privacy")) +
                   "</p>\n<p>" + std::to_string(video->size) + " bytes, uploaded by user " +
                   EscapeHtml(video->accountId) + "</p>"));
}

Response HomePage() {
  return HtmlResponse(200, HtmlPage("Vimeo", "<h1>Vimeo</h1>\n<p>The sandbox's Vimeo.</p>"));
}

}  // namespace onlineupload::sandbox::vimeo
