// codepage.cpp - wide, UTF-8, thread and system code page conversions through iconv and locales.
#include "platform/codepage.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/posix/utf8_internal.h"

namespace onlineupload::platform {
namespace {

constexpr char kAsciiCodeset[] = "ANSI_X3.4-1968";

// uselocale(0) answers LC_GLOBAL_LOCALE for a thread that never chose a locale of its own, and
// nl_langinfo_l must not be given that value.
const char* ThreadCodeset() {
  locale_t current = uselocale(static_cast<locale_t>(0));
  const char* codeset =
      current == LC_GLOBAL_LOCALE ? nl_langinfo(CODESET) : nl_langinfo_l(CODESET, current);
  return codeset != nullptr && *codeset != '\0' ? codeset : kAsciiCodeset;
}

// The locale the environment names for character handling, in the order POSIX gives.
const char* EnvironmentLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

std::string ReadSystemCodeset() {
  locale_t locale = newlocale(LC_CTYPE_MASK, EnvironmentLocaleName(), static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return kAsciiCodeset;
  const char* codeset = nl_langinfo_l(CODESET, locale);
  std::string name = codeset != nullptr && *codeset != '\0' ? codeset : kAsciiCodeset;
  freelocale(locale);
  return name;
}

const std::string& SystemCodeset() {
  static const std::string codeset = ReadSystemCodeset();
  return codeset;
}

// Read while the library loads, before a host can change its environment.
[[maybe_unused]] const bool kSystemCodesetRead = !SystemCodeset().empty();

// iconv names UTF-16 without a byte order mark in the order char16_t has in memory.
const char* HostUtf16() {
  const char16_t probe = 1;
  unsigned char first = 0;
  std::memcpy(&first, &probe, 1);
  return first == 1 ? "UTF-16LE" : "UTF-16BE";
}

class Iconv {
 public:
  Iconv(const char* to, const char* from) : descriptor(iconv_open(to, from)) {}
  ~Iconv() {
    if (IsOpen()) iconv_close(descriptor);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  bool IsOpen() const { return descriptor != reinterpret_cast<iconv_t>(-1); }

  // Converts as much of [in, in + inLeft) as possible into output, growing it as needed. Returns
  // 0, or the errno of the character that stopped the conversion (in then points at it).
  int Run(const char*& in, size_t& inLeft, std::vector<char>& output) {
    while (true) {
      if (output.capacity() - output.size() < 16) output.reserve(output.capacity() * 2 + 64);
      size_t used = output.size();
      size_t room = output.capacity() - used;
      output.resize(output.capacity());
      char* out = output.data() + used;
      size_t outLeft = room;
      size_t result = in == nullptr
                          ? iconv(descriptor, nullptr, nullptr, &out, &outLeft)
                          : iconv(descriptor, const_cast<char**>(&in), &inLeft, &out, &outLeft);
      int error = result == static_cast<size_t>(-1) ? errno : 0;
      output.resize(used + (room - outLeft));
      if (error == E2BIG) {
        output.reserve(output.capacity() * 2);
        continue;
      }
      return error;
    }
  }

  // Writes the shift sequence that returns a stateful encoding to its initial state.
  void Finish(std::vector<char>& output) {
    const char* none = nullptr;
    size_t noneLeft = 0;
    Run(none, noneLeft, output);
  }

 private:
  iconv_t descriptor;
};

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Code units making up the character at index: 2 for a surrogate pair, else 1.
size_t WideCharUnits(std::u16string_view wide, size_t index) {
  if (index + 1 < wide.size() && IsHighSurrogate(wide[index]) && IsLowSurrogate(wide[index + 1]))
    return 2;
  return 1;
}

// UTF-8 handling follows the Unicode recommendation for ill-formed input: each maximal
// subpart of a broken sequence becomes one U+FFFD, and decoding resumes at the first byte that
// could not belong to it.
constexpr char16_t kReplacementCharacter = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out += static_cast<char16_t>(code);
  } else {
    code -= 0x10000;
    out += static_cast<char16_t>(0xD800 | (code >> 10));
    out += static_cast<char16_t>(0xDC00 | (code & 0x3FF));
  }
}

struct Utf8Lead {
  size_t length;  // bytes in the whole sequence, 0 when the byte cannot start one
  unsigned char secondMin, secondMax;  // the range the second byte must lie in
  char32_t bits;                       // payload of the lead byte
};

// The second byte's range excludes overlong forms, surrogates and values above U+10FFFF.
Utf8Lead ClassifyLead(unsigned char lead) {
  if (lead < 0x80) return {1, 0, 0, lead};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF, lead & 0x1Fu};
  if (lead == 0xE0) return {3, 0xA0, 0xBF, lead & 0x0Fu};
  if (lead == 0xED) return {3, 0x80, 0x9F, lead & 0x0Fu};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF, lead & 0x0Fu};
  if (lead == 0xF0) return {4, 0x90, 0xBF, lead & 0x07u};
  if (lead == 0xF4) return {4, 0x80, 0x8F, lead & 0x07u};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF, lead & 0x07u};
  return {0, 0, 0, 0};
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string wide;
  wide.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    Utf8Lead lead = ClassifyLead(static_cast<unsigned char>(utf8[i]));
    ++i;
    if (lead.length == 0) {
      wide += kReplacementCharacter;
      continue;
    }
    char32_t code = lead.bits;
    size_t taken = 1;
    while (taken < lead.length && i < utf8.size()) {
      unsigned char next = static_cast<unsigned char>(utf8[i]);
      unsigned char low = taken == 1 ? lead.secondMin : 0x80;
      unsigned char high = taken == 1 ? lead.secondMax : 0xBF;
      if (next < low || next > high) break;
      code = (code << 6) | (next & 0x3Fu);
      ++taken;
      ++i;
    }
    if (taken == lead.length)
      AppendUtf16(wide, code);
    else
      wide += kReplacementCharacter;
  }
  return wide;
}

std::string Utf16ToUtf8(std::u16string_view wide) {
  std::string utf8;
  utf8.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    char16_t unit = wide[i];
    if (IsHighSurrogate(unit) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1])) {
      char32_t code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                      (static_cast<char32_t>(wide[i + 1]) - 0xDC00);
      AppendUtf8(utf8, code);
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      AppendUtf8(utf8, kReplacementCharacter);
    } else {
      AppendUtf8(utf8, unit);
    }
  }
  return utf8;
}

// Used when the thread's codeset is unknown to iconv: plain ASCII.
std::string WideToAscii(std::u16string_view wide) {
  std::string narrow;
  for (size_t i = 0; i < wide.size(); i += WideCharUnits(wide, i))
    narrow += wide[i] < 0x80 ? static_cast<char>(wide[i]) : '?';
  return narrow;
}

std::u16string AsciiToWide(std::string_view narrow) {
  std::u16string wide;
  for (unsigned char byte : narrow) wide += byte < 0x80 ? static_cast<char16_t>(byte) : u'?';
  return wide;
}

void AppendWideQuestionMark(std::vector<char>& output) {
  const char16_t mark = u'?';
  const char* bytes = reinterpret_cast<const char*>(&mark);
  output.insert(output.end(), bytes, bytes + sizeof mark);
}

std::string WideToCodeset(std::u16string_view wide, const char* codeset) {
  if (wide.empty()) return {};
  Iconv converter(codeset, HostUtf16());
  if (!converter.IsOpen()) return WideToAscii(wide);
  std::vector<char> output;
  output.reserve(wide.size() + 16);
  const char* begin = reinterpret_cast<const char*>(wide.data());
  const char* in = begin;
  size_t inLeft = wide.size() * sizeof(char16_t);
  while (inLeft > 0) {
    if (converter.Run(in, inLeft, output) == 0) break;
    // Unmappable or ill-formed: one '?' for the whole character, a surrogate pair included.
    size_t index = static_cast<size_t>(in - begin) / sizeof(char16_t);
    size_t skipped = WideCharUnits(wide, index) * sizeof(char16_t);
    output.push_back('?');
    in += skipped;
    inLeft -= skipped;
  }
  converter.Finish(output);
  return std::string(output.begin(), output.end());
}

std::u16string CodesetToWide(std::string_view narrow, const char* codeset) {
  if (narrow.empty()) return {};
  Iconv converter(HostUtf16(), codeset);
  if (!converter.IsOpen()) return AsciiToWide(narrow);
  std::vector<char> output;
  output.reserve(narrow.size() * sizeof(char16_t) + 16);
  const char* in = narrow.data();
  size_t inLeft = narrow.size();
  while (inLeft > 0) {
    if (converter.Run(in, inLeft, output) == 0) break;
    // A byte that does not start a character of the code page (or an incomplete one at the
    // end) stands for one unknown character.
    AppendWideQuestionMark(output);
    ++in;
    --inLeft;
  }
  std::u16string wide(output.size() / sizeof(char16_t), u'\0');
  std::memcpy(wide.data(), output.data(), wide.size() * sizeof(char16_t));
  return wide;
}

}  // namespace

std::string ConvertWideToNarrow(std::u16string_view wide) {
  return WideToCodeset(wide, ThreadCodeset());
}

std::u16string ConvertNarrowToWide(std::string_view narrow) {
  return CodesetToWide(narrow, ThreadCodeset());
}

std::string ConvertWideToSystemNarrow(std::u16string_view wide) {
  return WideToCodeset(wide, SystemCodeset().c_str());
}

std::u16string ConvertSystemNarrowToWide(std::string_view narrow) {
  return CodesetToWide(narrow, SystemCodeset().c_str());
}

std::string ConvertWideToUtf8(std::u16string_view wide) { return Utf16ToUtf8(wide); }

std::u16string ConvertUtf8ToWide(std::string_view utf8) { return Utf8ToUtf16(utf8); }

size_t NarrowCharLength(std::string_view text, size_t pos) {
  if (pos >= text.size()) return 1;
  std::mbstate_t state{};
  size_t length = std::mbrlen(text.data() + pos, text.size() - pos, &state);
  if (length == static_cast<size_t>(-1) || length == static_cast<size_t>(-2) || length == 0)
    return 1;
  return length;
}

}  // namespace onlineupload::platform
