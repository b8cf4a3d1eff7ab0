// codepage_test.cpp - thread and system code page conversions, UTF-8 repair and character lengths.
#include "platform/codepage.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/locale_guard.h"
#include "support/start_environment.h"

namespace onlineupload::platform {
namespace {

const std::u16string kLoneHigh(1, char16_t(0xD83D));
const std::u16string kLoneLow(1, char16_t(0xDE00));

// The narrow text is what the locale active in the test should give, so a case has meaning only
// together with its LocaleGuard.
struct WideToNarrowCase {
  const char* name;
  std::u16string wide;
  std::string narrow;
};

TEST(CodePageTest, AsciiLocaleReplacesEachUnmappableCharacterByOneQuestionMark) {
  testing::LocaleGuard c("C");
  ASSERT_TRUE(c.Active());
  // One question mark stands for one character, not one UTF-16 unit: the pair for U+1F600 gives
  // one, each lone surrogate one of its own. The embedded zero case passes its length of 3 because
  // a plain literal would end at the zero.
  const std::vector<WideToNarrowCase> cases = {
      {"ASCII passes", u"Hello, world ~\x7F", "Hello, world ~\x7F"},
      {"Latin-1 and euro", u"caf\u00e9 \u20ac", "caf? ?"},
      {"surrogate pair is one character", u"a\U0001F600b", "a?b"},
      {"lone surrogates", u"x" + kLoneHigh + u"y" + kLoneLow, "x?y?"},
      {"lone high surrogate at the end", u"x" + kLoneHigh, "x?"},
      {"embedded zero", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
      {"empty", u"", ""},
  };
  for (const WideToNarrowCase& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(ConvertWideToNarrow(test.wide), test.narrow);
  }
  // In this direction the bytes count: C3, A9, 80 and FF give four question marks. They are
  // escaped because two of them before "!" form a trigraph where trigraphs are enabled.
  EXPECT_EQ(ConvertNarrowToWide("ok \xC3\xA9\x80\xFF!"), u"ok \?\?\?\?!");
  EXPECT_EQ(ConvertNarrowToWide(""), u"");
}

TEST(CodePageTest, Utf8LocaleConvertsEverythingAndReplacesIllFormedInput) {
  testing::LocaleGuard utf8("C.UTF-8");
  ASSERT_TRUE(utf8.Active());
  const std::vector<WideToNarrowCase> cases = {
      {"mixed", u"caf\u00e9 \u20ac \U0001F600", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"lone surrogate", u"x" + kLoneHigh + u"y", "x?y"},
  };
  for (const WideToNarrowCase& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(ConvertWideToNarrow(test.wide), test.narrow);
  }
  EXPECT_EQ(ConvertNarrowToWide("caf\xC3\xA9 \xF0\x9F\x98\x80"), u"caf\u00e9 \U0001F600");
  // The literal is split so that b is not read as another hex digit of \xFF. FF is invalid and the
  // final C3 lacks its second byte; each becomes a question mark, not the U+FFFD that
  // ConvertUtf8ToWide gives.
  EXPECT_EQ(ConvertNarrowToWide("a\xFF"
                                "b\xC3"),
            u"a?b?");
}

// A thread that never called uselocale runs in the global locale, which tests leave at "C".
TEST(CodePageTest, EachThreadUsesItsOwnLocale) {
  testing::LocaleGuard utf8("C.UTF-8");
  ASSERT_TRUE(utf8.Active());
  std::string onOtherThread;
  std::thread([&] { onOtherThread = ConvertWideToNarrow(u"\u00e9"); }).join();
  EXPECT_EQ(onOtherThread, "?");
  EXPECT_EQ(ConvertWideToNarrow(u"\u00e9"), "\xC3\xA9");
}

// The system code page comes from the start environment, read once: neither the thread's locale
// nor a later change of the environment moves it, while the thread conversions follow the thread.
TEST(SystemCodePageTest, FollowsTheStartEnvironmentNotTheThread) {
  const std::string declared = testing::DeclaredSystemCodeset();
  std::string narrow;
  std::u16string wide;
  {
    testing::LocaleGuard c("C");
    ASSERT_TRUE(c.Active());
    // Taken while the thread is in "C", where the thread conversion below yields "?"; a UTF-8
    // result here therefore cannot come from the thread's locale.
    narrow = ConvertWideToSystemNarrow(u"\u00e9");
    wide = ConvertSystemNarrowToWide("\xC3\xA9");
    EXPECT_EQ(ConvertWideToNarrow(u"\u00e9"), "?");
  }
  // The right values depend on how the test process was started. With a codeset other than these
  // two, only the checks that the results stay the same apply.
  if (declared == "UTF-8") {
    EXPECT_EQ(narrow, "\xC3\xA9");
    EXPECT_EQ(wide, u"\u00e9");
  } else if (declared == "ASCII") {
    EXPECT_EQ(narrow, "?");
    EXPECT_EQ(wide, u"??");
  }
  testing::LocaleGuard utf8("C.UTF-8");
  ASSERT_TRUE(utf8.Active());
  EXPECT_EQ(ConvertWideToNarrow(u"\u00e9"), "\xC3\xA9");
  EXPECT_EQ(ConvertWideToSystemNarrow(u"\u00e9"), narrow);
  EXPECT_EQ(ConvertSystemNarrowToWide("\xC3\xA9"), wide);
  std::string onOtherThread;
  std::thread([&] { onOtherThread = ConvertWideToSystemNarrow(u"\u00e9"); }).join();
  EXPECT_EQ(onOtherThread, narrow);

  // The value is copied before setenv, which may invalidate the pointer. The null check is
  // repeated at the end so that an unset variable is unset again rather than left empty.
  const char* before = std::getenv("LC_ALL");
  const std::string saved = before != nullptr ? before : "";
  // Picks a setting that differs from the declared one, so a second reading of the environment
  // would change the answer: an ASCII start gets C.UTF-8, others get C.
  setenv("LC_ALL", declared == "ASCII" ? "C.UTF-8" : "C", 1);
  EXPECT_EQ(ConvertWideToSystemNarrow(u"\u00e9"), narrow) << "read once, at start";
  if (before != nullptr)
    setenv("LC_ALL", saved.c_str(), 1);
  else
    unsetenv("LC_ALL");
}

struct Utf8Case {
  const char* name;
  std::string utf8;
  std::u16string wide;
};

// Each maximal ill-formed subsequence becomes one U+FFFD.
TEST(CodePageTest, Utf8ToWideRepairsIllFormedSequences) {
  // E2 82 is a valid beginning of a three-byte sequence and gives one U+FFFD. In ED A0 80 the A0
  // may not follow ED, so each of the three bytes is ill-formed alone and gives its own.
  const std::vector<Utf8Case> cases = {
      {"well-formed", "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"A\u00e9\u20ac\U0001F600"},
      {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"stray continuation", "a\x80z", u"a\uFFFDz"},
      {"invalid byte", "\xFF\xFE", u"\uFFFD\uFFFD"},
      {"truncated at the end", "a\xE2\x82", u"a\uFFFD"},
      {"truncated before ASCII", "\xC3(", u"\uFFFD("},
      {"overlong two bytes", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"empty", "", u""},
  };
  for (const Utf8Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(ConvertUtf8ToWide(test.utf8), test.wide);
  }
}

// Each side of every length boundary, both ways.
TEST(CodePageTest, Utf8LengthChangesExactlyAtEachBoundary) {
  const std::vector<Utf8Case> cases = {
      {"U+007F", "\x7F", u"\u007F"},
      {"U+0080", "\xC2\x80", u"\u0080"},
      {"U+07FF", "\xDF\xBF", u"\u07FF"},
      {"U+0800", "\xE0\xA0\x80", u"\u0800"},
      {"U+FFFF", "\xEF\xBF\xBF", u"\uFFFF"},
      {"U+10000", "\xF0\x90\x80\x80", u"\U00010000"},
  };
  for (const Utf8Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(ConvertWideToUtf8(test.wide), test.utf8);
    EXPECT_EQ(ConvertUtf8ToWide(test.utf8), test.wide);
  }
}

TEST(CodePageTest, WideToUtf8ReplacesLoneSurrogates) {
  EXPECT_EQ(ConvertWideToUtf8(u"A\u00e9\u20ac\U0001F600"), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(ConvertWideToUtf8(u"a" + kLoneHigh), "a\xEF\xBF\xBD");
  // A low surrogate before a high one is no pair, so two replacements (EF BF BD each) come out.
  EXPECT_EQ(ConvertWideToUtf8(kLoneLow + kLoneHigh + u"z"), "\xEF\xBF\xBD\xEF\xBF\xBDz");
  EXPECT_EQ(ConvertWideToUtf8(u""), "");
}

TEST(CodePageTest, NarrowCharLengthFollowsTheThreadLocale) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF\xE2\x82";
  {
    testing::LocaleGuard utf8("C.UTF-8");
    ASSERT_TRUE(utf8.Active());
    // Pairs of byte position and length: characters of one to four bytes start at 0, 1, 3 and 6.
    // The FF at 10, the cut-off E2 at 11 and the continuation byte at 2 count as 1, so a loop
    // stepping by the result gets past bad bytes.
    const std::vector<std::pair<size_t, size_t>> lengths = {{0, 1},  {1, 2},  {3, 3}, {6, 4},
                                                            {10, 1}, {11, 1}, {2, 1}};
    for (const auto& [pos, length] : lengths) {
      SCOPED_TRACE(pos);
      EXPECT_EQ(NarrowCharLength(text, pos), length);
    }
  }
  testing::LocaleGuard c("C");
  ASSERT_TRUE(c.Active());
  for (size_t pos = 0; pos < text.size(); ++pos) EXPECT_EQ(NarrowCharLength(text, pos), 1u);
}

}  // namespace
}  // namespace onlineupload::platform
