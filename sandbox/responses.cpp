// responses.cpp - the answers emulated services build most: HTML, JSON, form text, redirects.
#include "sandbox/responses.h"

#include <utility>

#include "sandbox/web_text.h"

namespace onlineupload::sandbox {

// Builds whole Response values for handlers to return. The typed helpers differ only in the
// Content-Type they pass on to the plain one, and a redirect is an HTML page with a header added.
// Titles and link targets are escaped here, while page bodies go in as they are.
Response TextResponse(int status, std::string text, std::string contentType) {
  Response response;
  response.status = status;
  response.headers.push_back({"Content-Type", std::move(contentType)});
  response.body = std::move(text);
  return response;
}

Response HtmlResponse(int status, std::string html) {
  return TextResponse(status, std::move(html), "text/html; charset=utf-8");
}

Response JsonResponse(int status, std::string json) {
  return TextResponse(status, std::move(json), "application/json; charset=UTF-8");
}

Response Redirect(const std::string& location, int status) {
  Response response = HtmlResponse(
      status, HtmlPage("Moved", "<a href=\"" + EscapeHtml(location) + "\">continue</a>"));
  // Added after the page's Content-Type, so Location is the second header.
  response.headers.push_back({"Location", location});
  return response;
}

std::string HtmlPage(const std::string& title, const std::string& bodyHtml) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + EscapeHtml(title) +
         "</title></head>\n<body>\n" + bodyHtml + "\n</body></html>\n";
}

}  // namespace onlineupload::sandbox
