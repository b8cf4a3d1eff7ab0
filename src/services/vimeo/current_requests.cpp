// current_requests.cpp - the JSON bodies today's Vimeo uploader sends: the video created for a
// tus upload with its name, description and privacy, and the tags batch.
#include "services/vimeo/current_requests.h"

#include "core/privacy_choice.h"
#include "platform/codepage.h"
#include "platform/json.h"

namespace onlineupload::vimeo {
namespace {

using platform::JsonValue;

const char* ViewOf(VideoPrivacy privacy) {
  switch (privacy) {
    case VideoPrivacy::Public:
      return "anybody";
    case VideoPrivacy::Unlisted:
      return "unlisted";
    case VideoPrivacy::Private:
      break;
  }
  return "nobody";
}

std::u16string_view Trimmed(std::u16string_view text) {
  const size_t start = text.find_first_not_of(u" \t");
  if (start == std::u16string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(u" \t") - start + 1);
}

}  // namespace

std::string CreationBody(uint64_t size, std::u16string_view title, std::u16string_view description,
                         std::u16string_view privacy) {
  JsonValue upload = JsonValue::Object();
  upload.Set("approach", JsonValue::String("tus"));
  upload.Set("size", JsonValue::String(std::to_string(size)));
  JsonValue view = JsonValue::Object();
  view.Set("view", JsonValue::String(ViewOf(VimeoPrivacy(privacy))));
  JsonValue body = JsonValue::Object();
  body.Set("upload", std::move(upload));
  body.Set("name", JsonValue::String(platform::ConvertWideToUtf8(title)));
  body.Set("description", JsonValue::String(platform::ConvertWideToUtf8(description)));
  body.Set("privacy", std::move(view));
  return body.Serialise();
}

std::string TagsBody(std::u16string_view tags) {
  JsonValue batch = JsonValue::Array();
  bool any = false;
  size_t start = 0;
  while (start <= tags.size()) {
    const size_t comma = std::min(tags.find(u',', start), tags.size());
    const std::u16string_view tag = Trimmed(tags.substr(start, comma - start));
    if (!tag.empty()) {
      JsonValue named = JsonValue::Object();
      named.Set("name", JsonValue::String(platform::ConvertWideToUtf8(tag)));
      batch.Append(std::move(named));
      any = true;
    }
    start = comma + 1;
  }
  return any ? batch.Serialise() : std::string();
}

}  // namespace onlineupload::vimeo
