// xml_text_checks.cpp - what makes a text no well-formed XML document before any parser reads it.
#include "platform/shared/xml_text_checks_internal.h"

namespace onlineupload::platform {
namespace {

bool IsXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

}  // namespace

bool HoldsControlCharacter(std::u16string_view text) {
  for (char16_t c : text) {
    if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') return true;
  }
  return false;
}

// "<?xml" followed by white space or "?" is the declaration; "<?xml-stylesheet" is not.
bool DeclarationAfterWhiteSpace(std::u16string_view text) {
  if (!text.empty() && text.front() == u'\uFEFF') text.remove_prefix(1);
  size_t start = 0;
  while (start < text.size() && IsXmlSpace(text[start])) ++start;
  if (start == 0) return false;
  const std::u16string_view rest = text.substr(start);
  return rest.starts_with(u"<?xml") && rest.size() > 5 && (IsXmlSpace(rest[5]) || rest[5] == u'?');
}

}  // namespace onlineupload::platform
