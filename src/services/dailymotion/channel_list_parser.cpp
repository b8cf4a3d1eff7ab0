// channel_list_parser.cpp - reads the channel list answer of the Dailymotion API into categories.
#include "services/dailymotion/channel_list_parser.h"

#include <optional>
#include <string>

#include "platform/codepage.h"

namespace onlineupload::dailymotion {
namespace {

struct Found {
  std::u16string value;
  size_t closingQuote;
};

// The string value behind the first key":" at or after from, up to the next double quote.
std::optional<Found> ValueAfter(const std::u16string& text, std::u16string_view pattern,
                                size_t from) {
  const size_t key = text.find(pattern, from);
  if (key == std::u16string::npos) return std::nullopt;
  const size_t start = key + pattern.size();
  const size_t quote = text.find(u'"', start);
  if (quote == std::u16string::npos) return std::nullopt;
  return Found{text.substr(start, quote - start), quote};
}

}  // namespace

void ParseChannels(std::string_view answer, CategoryList& categories) {
  if (answer.empty()) return;
  categories.Clear();
  const std::u16string text = platform::ConvertNarrowToWide(answer);
  size_t position = 0;
  for (;;) {
    const auto id = ValueAfter(text, u"id\":\"", position);
    if (!id) return;
    const auto name = ValueAfter(text, u"name\":\"", id->closingQuote);
    if (!name) return;
    categories.Add(id->value, name->value);
    position = name->closingQuote;
  }
}

}  // namespace onlineupload::dailymotion
