// current_channels.cpp - the channel list of today's Dailymotion API, every page of it, as the
// categories a host chooses from (the ids are the videos' channel values).
#include "services/dailymotion/current_channels.h"

#include <string>

#include "net/service_call.h"
#include "platform/codepage.h"
#include "services/dailymotion/current_api.h"
#include "services/dailymotion/current_settings.h"
#include "services/dailymotion/dailymotion_settings.h"

namespace onlineupload::dailymotion::current {
namespace {

using platform::ConvertUtf8ToWide;

// Adds one page's channels; false for a page that failed or holds a channel without an id.
bool LoadPage(int page, CategoryList& categories, bool& more) {
  ServiceCall call;
  call.host = kApiHost;
  call.path = "/channels?fields=id,name&limit=" + std::to_string(kChannelPageSize) +
              "&page=" + std::to_string(page);
  call.headers = "Accept: application/json\n";
  const std::optional<platform::JsonValue> list = SuccessObject(PerformServiceCall(call));
  const std::optional<size_t> count = list ? list->SizeAt("list") : std::nullopt;
  if (!count) return false;
  for (size_t i = 0; i < *count; ++i) {
    const std::string at = "list." + std::to_string(i) + ".";
    const std::optional<std::string> id = list->StringAt(at + "id");
    if (!id || id->empty()) return false;
    categories.Add(ConvertUtf8ToWide(*id),
                   ConvertUtf8ToWide(list->StringAt(at + "name").value_or("")));
  }
  more = list->BoolAt("has_more").value_or(false);
  return true;
}

}  // namespace

bool LoadChannels(CategoryList& categories) {
  categories.Clear();
  bool more = true;
  for (int page = 1; more; ++page) {
    if (page > kMostChannelPages || !LoadPage(page, categories, more)) {
      categories.Clear();
      return false;
    }
  }
  return true;
}

}  // namespace onlineupload::dailymotion::current
