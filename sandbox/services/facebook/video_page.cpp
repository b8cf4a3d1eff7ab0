// video_page.cpp - a published video's page on the Facebook web host (/video/video.php?v=ID).
#include "sandbox/services/facebook/video_page.h"

#include "sandbox/responses.h"
#include "sandbox/services/facebook/facebook_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::facebook {

std::string VideoPageAddress(const std::string& id) {
  return std::string("http://") + kWebHost + "/video/video.php?v=" + id;
}

Response VideoPage(const Request& request, ServiceContext& context) {
  const auto query = FormFields::Parse(request.query);
  const std::string* id = query ? query->Find("v") : nullptr;
  return VideoPageOf(id != nullptr ? *id : "", context);
}

Response VideoPageOf(const std::string& id, ServiceContext& context) {
  const auto video = context.store.FindVideo(kServiceName, id);
  if (!video) {
    return HtmlResponse(404, HtmlPage("Page Not Found", "<h1>This video is not available.</h1>"));
  }
  const std::string title = video->title.empty() ? "Video" : video->title;
  return HtmlResponse(
      200, HtmlPage(title + " | Facebook",
                    "<h1 id=\"title\">" + EscapeHtml(title) + "</h1>\n<p id=\"description\">" +
                        EscapeHtml(video->description) + "</p>\n<p>" + std::to_string(video->size) +
                        " bytes, uploaded by account " + EscapeHtml(video->accountId) + "</p>"));
}

}  // namespace onlineupload::sandbox::facebook
