// gdata_errors.cpp - error answers of the YouTube data API: the GData <errors> document.
#include "sandbox/services/youtube/gdata_errors.h"

#include "sandbox/responses.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::youtube {

// GDataError writes the XML error document, and the other functions are presets of it that fix the
// status, the domain and, where it applies, the location. Every inserted value is escaped, so
// callers pass plain text. The location and the internal reason are left out when locationType or
// internalReason is empty.
Response GDataError(int status, const std::string& domain, const std::string& code,
                    const std::string& internalReason, const std::string& locationType,
                    const std::string& location) {
  std::string xml = "<?xml version='1.0' encoding='UTF-8'?><errors><error><domain>" +
                    EscapeHtml(domain) + "</domain><code>" + EscapeHtml(code) + "</code>";
  if (!locationType.empty()) {
    xml +=
        "<location type='" + EscapeHtml(locationType) + "'>" + EscapeHtml(location) + "</location>";
  }
  if (!internalReason.empty())
    xml += "<internalReason>" + EscapeHtml(internalReason) + "</internalReason>";
  xml += "</error></errors>";
  return TextResponse(status, std::move(xml), "application/vnd.google.gdata.error+xml");
}

Response InvalidTokenError(const std::string& reason) {
  // The location tells the client which header was at fault, even when the token came in the query
  // string.
  Response response = GDataError(401, "yt:authentication", "InvalidToken", reason, "header",
                                 "Authorization: Bearer");
  response.headers.push_back(
      {"WWW-Authenticate", "Bearer realm=\"https://www.google.com/accounts/AuthSubRequest\""});
  return response;
}

Response NotFoundError(const std::string& reason) {
  return GDataError(404, "GData", "ResourceNotFoundException", reason);
}

// The empty third argument suppresses internalReason, so the client learns of the fault through
// the code and the XPath of the element alone.
Response ValidationError(const std::string& code, const std::string& xpath) {
  return GDataError(400, "yt:validation", code, "", "xpath", xpath);
}

}  // namespace onlineupload::sandbox::youtube
