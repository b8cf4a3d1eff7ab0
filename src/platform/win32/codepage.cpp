// codepage.cpp - wide, UTF-8, thread and system code page conversions through the system's own.
#include "platform/codepage.h"

#include <windows.h>

namespace onlineupload::platform {
namespace {

// The ANSI code page of the thread's locale, as CP_THREAD_ACP names it, for the calls that want a
// number.
UINT ThreadCodePage() {
  DWORD codePage = 0;
  if (::GetLocaleInfoW(::GetThreadLocale(), LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                       reinterpret_cast<LPWSTR>(&codePage),
                       sizeof codePage / sizeof(wchar_t)) == 0 ||
      codePage == 0)
    return ::GetACP();
  return codePage;
}

// Characters a code page cannot hold become its default character ('?'), never a look-alike
// ("best fit" could turn a character into a quote or a slash). UTF-8 and UTF-7 refuse the flag.
DWORD NarrowingFlags(UINT codePage) {
  if (codePage == CP_THREAD_ACP) codePage = ThreadCodePage();
  if (codePage == CP_ACP) codePage = ::GetACP();
  return codePage == CP_UTF8 || codePage == CP_UTF7 ? 0 : WC_NO_BEST_FIT_CHARS;
}

bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// No ANSI code page holds a character beyond U+FFFF, and the system would write one '?' per
// code unit of it; the character is one '?', as a lone surrogate is.
std::u16string OneUnitPerCharacter(std::u16string_view wide) {
  std::u16string units;
  units.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    if (!IsSurrogate(wide[i])) {
      units += wide[i];
      continue;
    }
    units += u'?';
    if (wide[i] <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF)
      ++i;
  }
  return units;
}

std::string WideToCodePage(std::u16string_view text, UINT codePage) {
  if (text.empty()) return {};
  const DWORD flags = NarrowingFlags(codePage);
  std::u16string units;
  std::u16string_view wide = text;
  if (flags != 0) {  // an ANSI code page, not UTF-8
    units = OneUnitPerCharacter(text);
    wide = units;
  }
  const wchar_t* source = reinterpret_cast<const wchar_t*>(wide.data());
  const int sourceLength = static_cast<int>(wide.size());
  int length =
      ::WideCharToMultiByte(codePage, flags, source, sourceLength, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string narrow(static_cast<size_t>(length), '\0');
  length = ::WideCharToMultiByte(codePage, flags, source, sourceLength, narrow.data(), length,
                                 nullptr, nullptr);
  narrow.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return narrow;
}

std::u16string CodePageToWide(std::string_view narrow, UINT codePage) {
  if (narrow.empty()) return {};
  const int sourceLength = static_cast<int>(narrow.size());
  int length = ::MultiByteToWideChar(codePage, 0, narrow.data(), sourceLength, nullptr, 0);
  if (length <= 0) return {};
  std::u16string wide(static_cast<size_t>(length), u'\0');
  length = ::MultiByteToWideChar(codePage, 0, narrow.data(), sourceLength,
                                 reinterpret_cast<wchar_t*>(wide.data()), length);
  wide.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return wide;
}

size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

}  // namespace

std::string ConvertWideToNarrow(std::u16string_view wide) {
  return WideToCodePage(wide, CP_THREAD_ACP);
}

std::u16string ConvertNarrowToWide(std::string_view narrow) {
  return CodePageToWide(narrow, CP_THREAD_ACP);
}

std::string ConvertWideToSystemNarrow(std::u16string_view wide) {
  return WideToCodePage(wide, CP_ACP);
}

std::u16string ConvertSystemNarrowToWide(std::string_view narrow) {
  return CodePageToWide(narrow, CP_ACP);
}

std::string ConvertWideToUtf8(std::u16string_view wide) { return WideToCodePage(wide, CP_UTF8); }

std::u16string ConvertUtf8ToWide(std::string_view utf8) { return CodePageToWide(utf8, CP_UTF8); }

// A character never runs past the end of text: a lead byte at the end counts alone.
size_t NarrowCharLength(std::string_view text, size_t pos) {
  if (pos >= text.size()) return 1;
  const unsigned char byte = static_cast<unsigned char>(text[pos]);
  const UINT codePage = ThreadCodePage();
  size_t length = 1;
  if (codePage == CP_UTF8)
    length = Utf8SequenceLength(byte);
  else if (::IsDBCSLeadByteEx(codePage, byte))
    length = 2;
  return pos + length <= text.size() ? length : 1;
}

}  // namespace onlineupload::platform
