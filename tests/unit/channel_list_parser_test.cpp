// channel_list_parser_test.cpp - Dailymotion's channel answers read into categories: order, the
// pairing of each id with the name behind it, and what an empty or broken answer leaves.
#include "services/dailymotion/channel_list_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace onlineupload::dailymotion {
namespace {

// Feeds answer texts to ParseChannels and compares the resulting list, flattened by Entries to one
// "id=name" text per category, with the expected pairs in order. Both tests start from a list that
// already holds one entry, which shows whether parsing replaces or keeps what was there.
std::vector<std::u16string> Entries(const CategoryList& categories) {
  std::vector<std::u16string> entries;
  for (int32_t i = 0; i < categories.Count(); ++i) {
    // The copy calls take no size, so both buffers need the full kTextCapacity. Reading them as
    // terminated text works only for texts shorter than that, since one that fills the capacity
    // gets no terminator.
    OU_WCHAR id[CategoryList::kTextCapacity], name[CategoryList::kTextCapacity];
    categories.CopyId(static_cast<uint32_t>(i), id);
    categories.CopyName(static_cast<uint32_t>(i), name);
    entries.push_back(std::u16string(reinterpret_cast<const char16_t*>(id)) + u"=" +
                      reinterpret_cast<const char16_t*>(name));
  }
  return entries;
}

TEST(ChannelListParserTest, PairsEachIdWithTheNameBehindIt) {
  const struct {
    const char* name;
    std::string answer;
    std::vector<std::u16string> expected;
  } cases[] = {
      {"three in order",
       R"({"page":1,"list":[{"id":"news","name":"News"},{"id":"fun","name":"Funny"},)"
       R"({"id":"tv","name":"TV"}]})",
       {u"news=News", u"fun=Funny", u"tv=TV"}},
      {"an id without a name behind it is dropped",
       R"([{"id":"a","name":"A"},{"id":"b"}])",
       {u"a=A"}},
      {"a name before the first id is skipped",
       R"({"name":"x","list":[{"id":"a","name":"A"}]})",
       {u"a=A"}},
      {"a key ending in id counts", R"([{"channel_id":"c","name":"C"}])", {u"c=C"}},
      {"spaced layout is not read", R"([{"id" : "a", "name" : "A"}])", {}},
      {"an unterminated name stops the list",
       R"([{"id":"a","name":"A"},{"id":"b","name":"B)",
       {u"a=A"}},
  };
  for (const auto& c : cases) {
    CategoryList categories;
    // No expected list holds old=Old, so a non-empty answer must drop the earlier entry even when
    // it yields no pair, as in the spaced layout case.
    categories.Add(u"old", u"Old");
    ParseChannels(c.answer, categories);
    EXPECT_EQ(Entries(categories), c.expected) << c.name;
  }
}

TEST(ChannelListParserTest, AnEmptyAnswerLeavesTheEarlierList) {
  CategoryList categories;
  categories.Add(u"old", u"Old");
  ParseChannels("", categories);
  EXPECT_EQ(Entries(categories), std::vector<std::u16string>{u"old=Old"});
}

}  // namespace
}  // namespace onlineupload::dailymotion
