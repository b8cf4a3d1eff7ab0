// responses.h - the answers emulated services build most: HTML, JSON, form text, redirects.
#pragma once

#include <string>

#include "sandbox/server/http_server.h"

namespace onlineupload::sandbox {

Response HtmlResponse(int status, std::string html);
Response JsonResponse(int status, std::string json);
Response TextResponse(int status, std::string text,
                      std::string contentType = "text/plain; charset=utf-8");
Response Redirect(const std::string& location, int status = 302);
// A small page with a title and an already escaped HTML fragment.
std::string HtmlPage(const std::string& title, const std::string& bodyHtml);

}  // namespace onlineupload::sandbox
