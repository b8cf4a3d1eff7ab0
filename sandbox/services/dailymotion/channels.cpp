// channels.cpp - GET /channels on the API host: the channel list, public, with the requested
// fields.
#include "sandbox/services/dailymotion/channels.h"

#include <algorithm>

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

struct Page {
  size_t number = 1;
  size_t limit = 0;
};

std::optional<size_t> WholeNumber(const std::string* text, size_t absent, size_t most) {
  if (text == nullptr) return absent;
  if (text->empty() || text->size() > 6 ||
      text->find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const size_t value = std::stoul(*text);
  if (value < 1 || value > most) return std::nullopt;
  return value;
}

// The page asked for; without a limit the whole list is one page, as classic clients read it.
std::optional<Page> RequestedPage(const FormFields& parameters) {
  const auto limit = WholeNumber(parameters.Find("limit"), Channels().size(), 100);
  const auto number = WholeNumber(parameters.Find("page"), 1, 100);
  if (!limit || !number) return std::nullopt;
  return Page{*number, *limit};
}

}  // namespace

Response ChannelList(const Request& request, ServiceContext&) {
  if (request.method != "GET")
    return ApiError(400, "invalid_method", "/channels answers GET requests only.");
  Response refusal;
  const auto parameters = ApiParameters(request, &refusal);
  if (!parameters) return refusal;
  const auto fields = RequestedFields(*parameters, "id,name,description");
  const auto page = RequestedPage(*parameters);
  if (!page)
    return ApiError(400, "invalid_parameter",
                    "`page' and `limit' are whole numbers, limit 1 to 100.");
  std::string list;
  const auto& channels = Channels();
  const size_t first = std::min(channels.size(), (page->number - 1) * page->limit);
  const size_t end = std::min(channels.size(), first + page->limit);
  for (size_t i = first; i < end; ++i) {
    const Channel& channel = channels[i];
    std::string entry;
    for (const std::string& field : fields) {
      const auto value = FieldJson(field, channel);
      if (!value) return ApiError(400, "invalid_parameter", "Unknown field: `" + field + "'.");
      entry += (entry.empty() ? "" : ",") + JsonString(field) + ":" + *value;
    }
    list += (list.empty() ? "{" : ",{") + entry + "}";
  }
  return ApiAnswer(
      "{\"page\":" + std::to_string(page->number) + ",\"limit\":" + std::to_string(page->limit) +
      ",\"explicit\":false,\"total\":" + std::to_string(channels.size()) +
      ",\"has_more\":" + (end < channels.size() ? "true" : "false") + ",\"list\":[" + list + "]}");
}

}  // namespace onlineupload::sandbox::dailymotion
