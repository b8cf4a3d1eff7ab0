// google_json.cpp - answers in the layout of Google's OAuth endpoints: JSON with a space on both
// sides of each colon (the token endpoint) or after it (the token information).
#include "sandbox/services/youtube/google_json.h"

#include "sandbox/responses.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::youtube {
namespace {

std::string Layout(const JsonMembers& members, const std::string& indent,
                   const std::string& separator) {
  std::string json = "{\n";
  for (size_t i = 0; i < members.size(); ++i) {
    json += indent + JsonString(members[i].first) + separator + members[i].second;
    json += i + 1 < members.size() ? ",\n" : "\n";
  }
  return json + "}";
}

}  // namespace

std::string TokenEndpointJson(const JsonMembers& members) { return Layout(members, "  ", " : "); }
std::string TokenInfoJson(const JsonMembers& members) { return Layout(members, " ", ": "); }

Response TokenEndpointError(int status, const std::string& error, const std::string& description) {
  Response response =
      JsonResponse(status, TokenEndpointJson({{"error", JsonString(error)},
                                              {"error_description", JsonString(description)}}));
  response.headers.push_back({"Cache-Control", "no-cache, no-store, max-age=0, must-revalidate"});
  return response;
}

}  // namespace onlineupload::sandbox::youtube
