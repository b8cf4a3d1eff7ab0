// youtube_entries_fuzzer.cpp - the Atom entries YouTube receives, built from any title,
// description and video id: each is one well-formed entry whose elements hold the values as
// given (text the XML cannot carry aside), so no value adds or ends an element. Input: title,
// U+0000, description, U+0000, video id (UTF-16).
#include <algorithm>

#include "escape_decoding.h"
#include "fuzz_input.h"
#include "platform/codepage.h"
#include "services/youtube/playlist_entries.h"
#include "util/xml_document.h"

using namespace onlineupload;
using onlineupload::fuzz::Check;

namespace {

// Text an XML document can carry as it is: XML characters, no CR (folded to LF on reading),
// not white space alone (dropped on reading, as by the system DOM).
bool CarriesAsIs(std::u16string_view text) {
  if (text.find_first_not_of(u" \t\n") == std::u16string_view::npos) return text.empty();
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    if (c == u'\r' || (c < 0x20 && c != u'\t' && c != u'\n') || (c >= 0xD800 && c <= 0xDFFF) ||
        c == 0xFFFE || c == 0xFFFF)
      return false;
  }
  return true;
}

size_t ElementCount(const platform::DomNode& node) {
  size_t count = 1;
  for (const platform::DomNode& child : node.Children()) count += ElementCount(child);
  return count;
}

// Loads entry; when every value can be carried, it must load, hold exactly the expected
// elements, and each path must read its value.
void CheckEntry(const std::string& entry, size_t elements,
                std::initializer_list<std::pair<const char*, std::u16string_view>> values) {
  bool carried = true;
  for (const auto& [path, value] : values) carried = carried && CarriesAsIs(value);
  XmlDocument document;
  int32_t status = -1;
  document.Create(&status);
  int32_t loaded = document.LoadXml(platform::ConvertUtf8ToWide(entry));
  if (carried) Check(loaded == 0, "an entry of values XML can carry is well-formed");
  if (loaded == 0) {
    Check(ElementCount(document.SelectNode("entry")) == elements,
          "no value adds or removes an element");
    for (const auto& [path, value] : values) {
      std::u16string read;
      Check(document.GetNodeText(path, read) == 1, "each value's element is there");
      if (carried) Check(read == value, "each element holds its value");
    }
  }
  document.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string input = fuzz::AsWide(fuzz::AsText(data, size));
  std::u16string_view fields = input;
  auto field = [&fields]() {
    std::u16string_view value = fields.substr(0, fields.find(u'\0'));
    fields.remove_prefix(std::min(fields.size(), value.size() + 1));
    return std::u16string(value);
  };
  std::u16string title = field();
  std::u16string description = field();
  std::u16string videoId(fields);
  CheckEntry(youtube::CreatePlaylistEntry(title, description), 3,
             {{"entry/title", title}, {"entry/summary", description}});
  CheckEntry(youtube::PlaylistVideoEntry(videoId), 2, {{"entry/id", videoId}});
  return 0;
}
