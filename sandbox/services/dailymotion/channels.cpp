// channels.cpp - GET /channels on the API host: the channel list, public, with the requested
// fields.
#include "sandbox/services/dailymotion/channels.h"

#include "sandbox/services/dailymotion/api_access.h"
#include "sandbox/services/dailymotion/api_answers.h"
#include "sandbox/services/dailymotion/dailymotion_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::dailymotion {
namespace {

std::optional<std::string> FieldJson(const std::string& field, const Channel& channel) {
  if (field == "id") return JsonString(channel.id);
  if (field == "name") return JsonString(channel.name);
  if (field == "description") return JsonString(channel.description);
  return std::nullopt;
}

std::vector<std::string> SplitFields(std::string list) {
  std::vector<std::string> fields;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    fields.push_back(list.substr(0, comma));
    list = comma == std::string::npos ? "" : list.substr(comma + 1);
  }
  return fields;
}

}  // namespace

Response ChannelList(const Request& request, ServiceContext&) {
  if (request.method != "GET")
    return ApiError(400, "invalid_method", "/channels answers GET requests only.");
  Response refusal;
  const auto parameters = ApiParameters(request, &refusal);
  if (!parameters) return refusal;
  const std::string* requested = parameters->Find("fields");
  const auto fields = SplitFields(requested != nullptr ? *requested : "id,name,description");
  std::string list;
  for (const Channel& channel : Channels()) {
    std::string entry;
    for (const std::string& field : fields) {
      const auto value = FieldJson(field, channel);
      if (!value) return ApiError(400, "invalid_parameter", "Unknown field: `" + field + "'.");
      entry += (entry.empty() ? "" : ",") + JsonString(field) + ":" + *value;
    }
    list += (list.empty() ? "{" : ",{") + entry + "}";
  }
  const std::string count = std::to_string(Channels().size());
  return ApiAnswer("{\"page\":1,\"limit\":" + count + ",\"explicit\":false,\"total\":" + count +
                   ",\"has_more\":false,\"list\":[" + list + "]}");
}

}  // namespace onlineupload::sandbox::dailymotion
