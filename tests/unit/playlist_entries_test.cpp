// playlist_entries_test.cpp - the playlist Atom entries hold their values as text whatever the
// values contain (cases found by fuzzing the entries).
#include "services/youtube/playlist_entries.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "util/xml_document.h"

namespace onlineupload {
namespace {

// The text of path in entry, or nullopt when the entry does not load or lacks the element.
std::optional<std::u16string> TextIn(const std::string& entry, const char* path) {
  XmlDocument document;
  int32_t status = -1;
  document.Create(&status);
  std::optional<std::u16string> text;
  std::u16string read;
  if (document.LoadXml(platform::ConvertUtf8ToWide(entry)) == 0 &&
      document.GetNodeText(path, read) == 1)
    text = read;
  document.Close();
  return text;
}

TEST(PlaylistEntriesTest, AVideoIdStaysTextInItsElement) {
  for (const std::u16string id :
       {u"dQw4w9WgXcQ", u"a&b", u"x</id><evil/><id>y", u"\u00e9&\U0001F3AC<id"}) {
    const std::string entry = youtube::PlaylistVideoEntry(id);
    EXPECT_EQ(TextIn(entry, "entry/id"), id) << entry;
    EXPECT_EQ(TextIn(entry, "entry/evil"), std::nullopt) << entry;
  }
  EXPECT_NE(youtube::PlaylistVideoEntry(u"dQw4w9WgXcQ").find("<id>dQw4w9WgXcQ</id>\n"),
            std::string::npos)
      << "a real id goes out as it is";
}

TEST(PlaylistEntriesTest, TitleAndDescriptionStayTextInTheirElements) {
  const std::u16string title = u"Tom & Jerry's <best> \"clips\"";
  const std::u16string description = u"</summary><title>second</title>";
  const std::string entry = youtube::CreatePlaylistEntry(title, description);
  EXPECT_EQ(TextIn(entry, "entry/title"), title);
  EXPECT_EQ(TextIn(entry, "entry/summary"), description);
}

}  // namespace
}  // namespace onlineupload
