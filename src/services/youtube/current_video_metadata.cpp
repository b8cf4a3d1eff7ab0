// current_video_metadata.cpp - the video resource an upload sends: the host's texts as today's
// API takes them.
#include "services/youtube/current_video_metadata.h"

#include "core/privacy_choice.h"
#include "platform/codepage.h"

namespace onlineupload::youtube {
namespace {

using platform::ConvertWideToUtf8;
using platform::JsonValue;

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool SameLetters(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  return text;
}

const char* PrivacyStatus(VideoPrivacy privacy) {
  switch (privacy) {
    case VideoPrivacy::Private:
      return "private";
    case VideoPrivacy::Unlisted:
      return "unlisted";
    case VideoPrivacy::Public:
      break;
  }
  return "public";
}

}  // namespace

std::vector<std::string> SplitTags(std::u16string_view tags) {
  std::vector<std::string> list;
  while (!tags.empty()) {
    const size_t comma = tags.find(u',');
    const std::u16string_view tag = Trimmed(tags.substr(0, comma));
    if (!tag.empty()) list.push_back(ConvertWideToUtf8(tag));
    tags = comma == std::u16string_view::npos ? std::u16string_view() : tags.substr(comma + 1);
  }
  return list;
}

bool IsCategoryId(std::u16string_view category) {
  if (category.empty()) return false;
  for (char16_t c : category)
    if (c < u'0' || c > u'9') return false;
  return true;
}

std::u16string ResolveCategory(std::u16string_view category, const CategoryList& categories) {
  const std::u16string_view term = Trimmed(category);
  if (IsCategoryId(term)) return std::u16string(term);
  if (term.empty()) return {};
  for (const CategoryList::Category& listed : categories.All()) {
    const std::u16string_view title = listed.name;
    if (SameLetters(title, term) || (title.size() > term.size() && title[term.size()] == u' ' &&
                                     SameLetters(title.substr(0, term.size()), term)))
      return listed.id;
  }
  return {};
}

JsonValue VideoResource(const VideoTexts& texts) {
  JsonValue snippet = JsonValue::Object();
  snippet.Set("title", JsonValue::String(ConvertWideToUtf8(texts.title)));
  snippet.Set("description", JsonValue::String(ConvertWideToUtf8(texts.description)));
  const std::vector<std::string> tags = SplitTags(texts.tags);
  if (!tags.empty()) {
    JsonValue list = JsonValue::Array();
    for (const std::string& tag : tags) list.Append(JsonValue::String(tag));
    snippet.Set("tags", std::move(list));
  }
  if (!texts.categoryId.empty())
    snippet.Set("categoryId", JsonValue::String(ConvertWideToUtf8(texts.categoryId)));
  JsonValue status = JsonValue::Object();
  status.Set("privacyStatus", JsonValue::String(PrivacyStatus(YouTubePrivacy(texts.privacy))));
  JsonValue resource = JsonValue::Object();
  resource.Set("snippet", std::move(snippet));
  resource.Set("status", std::move(status));
  return resource;
}

}  // namespace onlineupload::youtube
