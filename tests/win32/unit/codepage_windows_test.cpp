// codepage_windows_test.cpp - the thread's and the system's ANSI code pages and UTF-8 on Windows.
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "support/locale_guard.h"

namespace onlineupload::platform {
namespace {

// Sets the thread's locale for a scope.
class ThreadLocale {
 public:
  explicit ThreadLocale(LANGID language)
      : previous(::GetThreadLocale()),
        changed(::SetThreadLocale(MAKELCID(language, SORT_DEFAULT)) != FALSE) {}
  ~ThreadLocale() { ::SetThreadLocale(previous); }
  bool Changed() const { return changed; }

 private:
  LCID previous;
  bool changed;
};

TEST(WindowsCodePageTest, ThreadCodePageFollowsTheThreadLocaleAndTheSystemOneDoesNot) {
  const std::u16string russian = u"\u041f\u0440\u0438\u0432\u0435\u0442";
  const std::string systemBefore = ConvertWideToSystemNarrow(russian);
  {
    ThreadLocale locale(MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT));
    ASSERT_TRUE(locale.Changed());
    EXPECT_EQ(ConvertWideToNarrow(russian), "\xCF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_EQ(ConvertNarrowToWide("\xCF\xF0\xE8\xE2\xE5\xF2"), russian);
    EXPECT_EQ(ConvertWideToSystemNarrow(russian), systemBefore);
  }
  ThreadLocale english(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  ASSERT_TRUE(english.Changed());
  EXPECT_EQ(ConvertWideToNarrow(u"caf\u00e9"), "caf\xE9");
}

// No look-alike: a best-fit mapping could turn these into 'a', '"' or '/'.
TEST(WindowsCodePageTest, UnmappableCharactersBecomeQuestionMarks) {
  ThreadLocale english(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  ASSERT_TRUE(english.Changed());
  EXPECT_EQ(ConvertWideToNarrow(u"\u0101\uFF02\u2215\U0001F600"), "????");
  EXPECT_EQ(ConvertWideToNarrow(u""), "");
  EXPECT_EQ(ConvertNarrowToWide(""), u"");
}

TEST(WindowsCodePageTest, DoubleByteCharactersAreOneCharacter) {
  ThreadLocale japanese(MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
  ASSERT_TRUE(japanese.Changed());
  const std::string text =
      "\x82\xA0"
      "a\x82";  // HIRAGANA A, 'a', a lone lead byte at the end
  EXPECT_EQ(NarrowCharLength(text, 0), 2u);
  EXPECT_EQ(NarrowCharLength(text, 2), 1u);
  EXPECT_EQ(NarrowCharLength(text, 3), 1u);
  EXPECT_EQ(ConvertNarrowToWide("\x82\xA0"), u"\u3042");
}

TEST(WindowsCodePageTest, Utf8BothWaysWithReplacementForIllFormedInput) {
  EXPECT_EQ(ConvertWideToUtf8(u"caf\u00e9 \U0001F3AC"), "caf\xC3\xA9 \xF0\x9F\x8E\xAC");
  EXPECT_EQ(ConvertUtf8ToWide("caf\xC3\xA9 \xF0\x9F\x8E\xAC"), u"caf\u00e9 \U0001F3AC");
  EXPECT_EQ(ConvertWideToUtf8(std::u16string(u"x") + char16_t(0xD800) + u"y"), "x\xEF\xBF\xBDy");
  EXPECT_EQ(ConvertUtf8ToWide("a\xFF"
                              "b"),
            u"a\uFFFDb");
}

}  // namespace
}  // namespace onlineupload::platform
