// xml_escape_fuzzer.cpp - EscapeXmlText: no markup character survives, the five entities undo
// it, and escaped text inside an element loads back as the same text.
#include "escape_decoding.h"
#include "fuzz_input.h"
#include "util/text.h"
#include "util/xml_document.h"

using namespace onlineupload;
using onlineupload::fuzz::Check;

namespace {

// Characters an XML document may hold (line ends aside: a parser folds CR LF to LF).
bool IsXmlTextChar(char32_t c) {
  if (c == u'\r') return false;
  if (c < 0x20) return c == u'\t' || c == u'\n';
  return !(c >= 0xD800 && c <= 0xDFFF) && c != 0xFFFE && c != 0xFFFF;
}

bool IsXmlText(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    if (!IsXmlTextChar(c)) return false;
  }
  return true;
}

void CheckLoadsBack(std::u16string_view text, const std::u16string& escaped) {
  XmlDocument document;
  int32_t status = -1;
  document.Create(&status);
  Check(status == 0, "a document is created");
  std::u16string xml = u"<entry><title>" + escaped + u"</title></entry>";
  Check(document.LoadXml(xml) == 0, "an element holding escaped text loads");
  std::u16string read = u"\x01";
  Check(document.GetNodeText("entry/title", read) == 1, "the element is found");
  // Like the system DOM without preserveWhiteSpace, a text of white space alone is dropped.
  bool blank = text.find_first_not_of(u" \t\n") == std::u16string_view::npos;
  Check(read == (blank ? std::u16string_view() : text),
        "the element's text is the text before escaping");
  document.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text = fuzz::AsWide(fuzz::AsText(data, size));
  std::u16string escaped = EscapeXmlText(text);
  Check(escaped.find_first_of(u"<>\"'") == std::u16string::npos, "no markup character stays");
  auto plain = fuzz::UnescapeXml(escaped);
  Check(plain.has_value(), "every '&' starts one of the five entities");
  Check(*plain == text, "undoing the entities gives the text back");
  if (IsXmlText(text)) CheckLoadsBack(text, escaped);
  return 0;
}
