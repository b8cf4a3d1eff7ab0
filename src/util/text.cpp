// text.cpp - XML escaping and the conversions between wide text, UTF-8 and the thread's code page.
#include "util/text.h"

#include "platform/codepage.h"

namespace onlineupload {
namespace {

const char16_t* EntityFor(char16_t c) {
  switch (c) {
    case u'&':
      return u"&amp;";
    case u'<':
      return u"&lt;";
    case u'>':
      return u"&gt;";
    case u'\'':
      return u"&apos;";
    case u'"':
      return u"&quot;";
    default:
      return nullptr;
  }
}

}  // namespace

// One pass gives what replacing '&' first and the others after it would: no entity written here is
// escaped again.
std::u16string EscapeXmlText(std::u16string_view text) {
  std::u16string escaped;
  escaped.reserve(text.size());
  for (char16_t c : text) {
    const char16_t* entity = EntityFor(c);
    if (entity != nullptr)
      escaped += entity;
    else
      escaped += c;
  }
  return escaped;
}

int32_t WideToUtf8(std::u16string_view wide, std::string& out) {
  out = platform::ConvertWideToUtf8(wide);
  return 1;
}

int32_t Utf8ToWide(std::string_view utf8, std::u16string& out) {
  out = platform::ConvertUtf8ToWide(utf8);
  return 1;
}

std::string ToNarrow(std::u16string_view wide) { return platform::ConvertWideToNarrow(wide); }

std::u16string ToWide(std::string_view narrow) { return platform::ConvertNarrowToWide(narrow); }

}  // namespace onlineupload
