// url_encoding_test.cpp - the character sets of the encoders, EncodeUtf8Url's 4094-character
// limit, and PercentDecode's single left-to-right pass (wide and narrow).
#include "util/url_encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/locale_guard.h"

namespace onlineupload {
namespace {

std::u16string Wide(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

const char* const kReservedTable[][2] = {
    {"%", "%25"}, {"!", "%21"}, {"*", "%2A"}, {"'", "%27"}, {"(", "%28"},
    {")", "%29"}, {";", "%3B"}, {":", "%3A"}, {"@", "%40"}, {"&", "%26"},
    {"=", "%3D"}, {"+", "%2B"}, {"$", "%24"}, {",", "%2C"}, {"/", "%2F"},
    {"?", "%3F"}, {"#", "%23"}, {"[", "%5B"}, {"]", "%5D"},
};

TEST(EncodeReservedCharactersTest, EncodesExactlyTheReservedSetInUpperCase) {
  for (const auto& [character, escape] : kReservedTable) {
    SCOPED_TRACE(character);
    EXPECT_EQ(EncodeReservedCharacters(std::string(character)), escape);
    EXPECT_EQ(EncodeReservedCharacters(Wide(character)), Wide(escape));
  }
  const std::string kept = "ABCXYZabcxyz0189 -._~\"<>\\^`{|}\t\x7F";
  EXPECT_EQ(EncodeReservedCharacters(kept), kept);
  EXPECT_EQ(EncodeReservedCharacters(Wide(kept)), Wide(kept));
  EXPECT_EQ(EncodeReservedCharacters(std::u16string(u"caf\u00e9 \u20ac\U0001F600")),
            u"caf\u00e9 \u20ac\U0001F600");
}

TEST(EncodeReservedCharactersTest, WholeTextsAndExistingEscapes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"%2F", "%252F"},
      {"a b&c=d", "a b%26c%3Dd"},
      {"http://x.com/cb?a=1", "http%3A%2F%2Fx.com%2Fcb%3Fa%3D1"},
      {"", ""},
  };
  for (const auto& [text, encoded] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(EncodeReservedCharacters(text), encoded);
    EXPECT_EQ(EncodeReservedCharacters(Wide(text)), Wide(encoded));
  }
  testing::LocaleGuard utf8("C.UTF-8");
  ASSERT_TRUE(utf8.Active());
  EXPECT_EQ(EncodeReservedCharacters("caf\xC3\xA9/\xE2\x82\xAC"), "caf\xC3\xA9%2F\xE2\x82\xAC");
}

std::u16string EncodeBounded(const std::u16string& text, int32_t* length = nullptr) {
  std::vector<char16_t> output(4095, u'#');
  if (EncodeUtf8Url(text.c_str(), output.data(), length) != 1) return u"<refused>";
  return std::u16string(output.data());
}

TEST(EncodeUtf8UrlTest, CharacterSetAndLowerCaseEscapes) {
  const std::u16string kept =
      u"!'()*-./0123456789:ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~";
  EXPECT_EQ(EncodeBounded(kept), kept);
  const std::vector<std::pair<std::u16string, std::u16string>> cases = {
      {u" ", u"%20"},
      {u"%", u"%25"},
      {u"%20", u"%2520"},
      {u"50% off", u"50%25%20off"},
      {u"\u00e9", u"%c3%a9"},
      {u"\u20ac", u"%e2%82%ac"},
      {u"\U0001F600", u"%f0%9f%98%80"},
      {std::u16string(1, char16_t(0xD800)), u"%ef%bf%bd"},
      {u"\n\t\x7F", u"%0a%09%7f"},
      {u"\"#$&+,;<=>?@[\\]^`{|}", u"%22%23%24%26%2b%2c%3b%3c%3d%3e%3f%40%5b%5c%5d%5e%60%7b%7c%7d"},
  };
  for (const auto& [text, encoded] : cases) {
    SCOPED_TRACE(::testing::PrintToString(encoded));
    EXPECT_EQ(EncodeBounded(text), encoded);
    EXPECT_EQ(EncodeUtf8UrlWhole(text), encoded);
  }
}

TEST(EncodeUtf8UrlTest, EmptyTextGivesEmptyOutputAndLengthOne) {
  int32_t length = 0;
  EXPECT_EQ(EncodeBounded(u"", &length), u"");
  EXPECT_EQ(length, 1);
  EXPECT_EQ(EncodeUtf8UrlWhole(u""), u"");
}

// 4094 encoded characters and the terminator fill the 4095-character buffer exactly.
TEST(EncodeUtf8UrlTest, AcceptsAtMost4094EncodedCharacters) {
  struct Boundary {
    std::u16string text;
    bool accepted;
    int32_t length;
  };
  const std::vector<Boundary> boundaries = {
      {std::u16string(4094, u'a'), true, 4095},
      {std::u16string(4095, u'a'), false, 4096},
      {std::u16string(4091, u'a') + u" ", true, 4095},
      {std::u16string(4092, u'a') + u" ", false, 4096},
      {std::u16string(682, u'\u00e9') + u"ab", true, 4095},
  };
  for (const Boundary& boundary : boundaries) {
    SCOPED_TRACE(boundary.text.size());
    std::vector<char16_t> output(4095, u'#');
    int32_t length = 0;
    EXPECT_EQ(EncodeUtf8Url(boundary.text.c_str(), output.data(), &length),
              boundary.accepted ? 1 : 0);
    EXPECT_EQ(length, boundary.length) << "the full length + 1, also when refused";
    if (boundary.accepted) {
      EXPECT_EQ(std::u16string(output.data()), EncodeUtf8UrlWhole(boundary.text));
    } else {
      EXPECT_EQ(std::u16string(output.begin(), output.end()), std::u16string(4095, u'#'))
          << "a refusal leaves the buffer untouched";
    }
  }
  EXPECT_EQ(EncodeUtf8UrlWhole(std::u16string(5000, u' ')).size(), 15000u);
}

TEST(EncodeUtf8UrlTest, LengthPointerIsOptionalAndNullTextOrOutputThrow) {
  std::vector<char16_t> output(4095);
  EXPECT_EQ(EncodeUtf8Url(u"a b", output.data(), nullptr), 1);
  EXPECT_EQ(std::u16string(output.data()), u"a%20b");
  int32_t length = 0;
  EXPECT_THROW(EncodeUtf8Url(nullptr, output.data(), &length), std::invalid_argument);
  EXPECT_THROW(EncodeUtf8Url(u"a", nullptr, &length), std::invalid_argument);
}

TEST(PercentDecodeTest, DecodesEachEscapeOnceFromLeftToRight) {
  testing::LocaleGuard c("C");
  ASSERT_TRUE(c.Active());
  const std::vector<std::pair<std::u16string, std::u16string>> cases = {
      {u"%2F", u"/"},
      {u"%2f", u"/"},
      {u"a%20b", u"a b"},
      // A decoded percent sign never starts another escape, whatever else the text holds.
      {u"%2541", u"%41"},
      {u"%2541%2541", u"%41%41"},
      {u"%2541%41", u"%41A"},
      {u"%252541", u"%2541"},
      {u"%41x%41y%41", u"AxAyA"},
      {u"%%41", u"%A"},
      {u"a%00b", u"ab"},
      {u"%00", u""},
      {u"abc%2", u"abc%2"},
      {u"%4", u"%4"},
      {u"%", u"%"},
      {u"%zz%g0%0g", u"%zz%g0%0g"},
      {u"%\uFF10\uFF10", u"%\uFF10\uFF10"},  // full-width digits are no hex digits
      {u"%e9", u"?"},                        // not a character of the ASCII code page
      {u"", u""},
  };
  for (const auto& [text, decoded] : cases) {
    SCOPED_TRACE(::testing::PrintToString(text));
    EXPECT_EQ(PercentDecode(text), decoded);
  }
}

// A long text decodes whole and in one pass (a decoded escape stays decoded once).
TEST(PercentDecodeTest, LargeTextDecodesEveryEscapeOnce) {
  testing::LocaleGuard c("C");
  ASSERT_TRUE(c.Active());
  std::u16string text;
  std::u16string expected;
  for (int i = 0; i < 60000; ++i) {  // 480,000 characters
    text += u"%2541%2F";
    expected += u"%41/";
  }
  ASSERT_EQ(text.size(), 480000u);
  EXPECT_EQ(PercentDecode(text), expected);
}

// Each byte is widened on its own, so a multibyte sequence becomes one character per byte.
TEST(PercentDecodeTest, EachEscapedByteIsWidenedAlone) {
  testing::LocaleGuard utf8("C.UTF-8");
  ASSERT_TRUE(utf8.Active());
  EXPECT_EQ(PercentDecode(u"caf%C3%A9"), u"caf??");
  EXPECT_EQ(PercentDecode(u"%41%7E"), u"A~");
}

// The narrow form gives each escape's byte as it is: a multibyte sequence stays one, a zero byte,
// CR and LF stay for the checks made on the decoded value.
TEST(PercentDecodeTest, BytesDecodeOnceAndKeepZeroAndLineBreaks) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"%2541", "%41"},
      {"%%41", "%A"},
      {"a%2Bb%26c", "a+b&c"},
      {"caf%C3%A9", "caf\xC3\xA9"},
      {"\xE9%41",
       "\xE9"
       "A"},
      {"a%00b", std::string("a\0b", 3)},
      {"%0D%0A", "\r\n"},
      {"abc%2", "abc%2"},
      {"%zz%g0", "%zz%g0"},
      {"", ""},
  };
  for (const auto& [text, decoded] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(PercentDecodeBytes(text), decoded);
  }
}

// A redirect's query as a form: "+" a space, escapes decoded once, the first of a name.
TEST(FormQueryValueTest, ReadsTheFirstParameterOfItsName) {
  const struct {
    const char* query;
    const char* name;
    std::optional<std::string> value;
  } cases[] = {
      {"code=4%2F0Ab&state=x", "code", "4/0Ab"},
      {"code=a+b%2Bc", "code", "a b+c"},
      {"state=1&state=2", "state", "1"},
      {"codex=1&code=2", "code", "2"},
      {"error&code=1", "error", ""},
      {"code=", "code", ""},
      {"a=1&", "code", std::nullopt},
      {"", "code", std::nullopt},
      {"code=%2541", "code", "%41"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(FormQueryValue(c.query, c.name), c.value);
  }
}

}  // namespace
}  // namespace onlineupload
