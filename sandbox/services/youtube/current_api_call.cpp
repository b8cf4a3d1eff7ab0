// current_api_call.cpp - what every today's data API endpoint reads of a call: its query, its
// part list, its JSON body; and how it answers a resource.
#include "sandbox/services/youtube/current_api_call.h"

#include <ctime>

#include "sandbox/responses.h"
#include "sandbox/services/youtube/current_errors.h"
#include "sandbox/services/youtube/google_values.h"

namespace onlineupload::sandbox::youtube {

FormFields QueryOf(const Request& request) {
  auto fields = FormFields::Parse(request.query);
  return fields ? *fields : *FormFields::Parse("");
}

// Google's clients may repeat the parameter (part=snippet&part=status) or list the names in one.
std::optional<std::set<std::string>> PartsOf(const FormFields& query,
                                             const std::set<std::string>& known,
                                             Response* refusal) {
  std::string list;
  for (const auto& [name, value] : query.All()) {
    if (name == "part") list += (list.empty() ? "" : ",") + value;
  }
  if (list.empty()) {
    *refusal = ApiError(400, "required", "Required parameter: part", "global");
    return std::nullopt;
  }
  std::set<std::string> parts;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t end = std::min(list.find(',', start), list.size());
    std::string name = list.substr(start, end - start);
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    if (known.count(name) == 0) {
      *refusal = ApiError(400, "unknownPart", "'" + name + "'", "youtube.part");
      return std::nullopt;
    }
    parts.insert(name);
    start = end + 1;
  }
  return parts;
}

std::optional<nlohmann::json> JsonBody(std::string_view text, Response* refusal) {
  nlohmann::json body = nlohmann::json::parse(text, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    *refusal = ApiError(400, "parseError", "Parse Error");
    return std::nullopt;
  }
  return body;
}

Response ResourceAnswer(const nlohmann::json& resource) {
  return JsonResponse(200, resource.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::string NewEtag() {
  return RandomOf(27, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
}

std::string Timestamp(int64_t secondsSinceEpoch) {
  const std::time_t time = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

}  // namespace onlineupload::sandbox::youtube
