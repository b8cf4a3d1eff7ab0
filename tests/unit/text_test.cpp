// text_test.cpp - XML escaping and the text conversion helpers built on the code page layer.
#include "util/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/locale_guard.h"

namespace onlineupload {
namespace {

TEST(EscapeXmlTextTest, EscapesTheFiveSpecialCharactersOnce) {
  const std::vector<std::pair<std::u16string, std::u16string>> cases = {
      {u"&", u"&amp;"},
      {u"<", u"&lt;"},
      {u">", u"&gt;"},
      {u"'", u"&apos;"},
      {u"\"", u"&quot;"},
      {u"&amp;", u"&amp;amp;"},
      {u"<a href='x'>\"Tom & Jerry\"</a>",
       u"&lt;a href=&apos;x&apos;&gt;&quot;Tom &amp; Jerry&quot;&lt;/a&gt;"},
      {u"caf\u00e9 \U0001F600 ;#%", u"caf\u00e9 \U0001F600 ;#%"},
      {u"", u""},
  };
  for (const auto& [text, escaped] : cases) {
    SCOPED_TRACE(::testing::PrintToString(text));
    EXPECT_EQ(EscapeXmlText(text), escaped);
  }
}

TEST(TextConversionTest, Utf8RoundTripAndReplacement) {
  std::string utf8;
  EXPECT_EQ(WideToUtf8(u"Caf\u00e9 \U0001F600", utf8), 1);
  EXPECT_EQ(utf8, "Caf\xC3\xA9 \xF0\x9F\x98\x80");
  std::u16string wide;
  EXPECT_EQ(Utf8ToWide(utf8, wide), 1);
  EXPECT_EQ(wide, u"Caf\u00e9 \U0001F600");
  EXPECT_EQ(Utf8ToWide("a\xFF", wide), 1);
  EXPECT_EQ(wide, u"a\uFFFD");
  EXPECT_EQ(WideToUtf8(u"", utf8), 1);
  EXPECT_EQ(utf8, "");
}

TEST(TextConversionTest, NarrowFollowsTheThreadLocale) {
  {
    testing::LocaleGuard c("C");
    ASSERT_TRUE(c.Active());
    EXPECT_EQ(ToNarrow(u"Caf\u00e9"), "Caf?");
    EXPECT_EQ(ToWide("Caf\xC3\xA9"), u"Caf??");
  }
  testing::LocaleGuard utf8("C.UTF-8");
  ASSERT_TRUE(utf8.Active());
  EXPECT_EQ(ToNarrow(u"Caf\u00e9"), "Caf\xC3\xA9");
  EXPECT_EQ(ToWide("Caf\xC3\xA9"), u"Caf\u00e9");
}

}  // namespace
}  // namespace onlineupload
