// playlist_entries.cpp - the Atom entries of playlist requests and the answers they bring back.
#include "services/youtube/playlist_entries.h"

#include <optional>

#include "base/status.h"
#include "platform/codepage.h"
#include "services/youtube/youtube_settings.h"
#include "util/text.h"
#include "util/xml_document.h"

namespace onlineupload::youtube {
namespace {

std::u16string EntryHead() {
  std::u16string head = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  head.append(u"<entry xmlns=\"").append(kAtomNamespace).append(u"\"\n");
  head.append(u"xmlns:yt=\"").append(kYouTubeNamespace).append(u"\">\n");
  return head;
}

// The id that follows a title equal to the wanted one inside one feed entry, also when it is
// empty; nullopt when the entry has no such pair.
std::optional<std::u16string> IdOfMatchingEntry(const platform::DomNode& entry,
                                                std::u16string_view title) {
  bool marked = false;
  for (const platform::DomNode& child : entry.Children()) {
    const std::u16string name = child.Name();
    if (name == u"title" && child.Text() == title) marked = true;
    if (name == u"yt:playlistId" && marked) return child.Text();
  }
  return std::nullopt;
}

}  // namespace

std::string CreatePlaylistEntry(std::u16string_view title, std::u16string_view description) {
  std::u16string entry = EntryHead();
  entry.append(u"<title type=\"text\">").append(EscapeXmlText(title)).append(u"</title>\n");
  entry.append(u"<summary>").append(EscapeXmlText(description)).append(u"</summary>\n");
  entry.append(u"</entry>\n");
  return platform::ConvertWideToUtf8(entry);
}

std::string PlaylistVideoEntry(std::u16string_view videoId) {
  std::u16string entry = EntryHead();
  // Escaped like every other value, so an id (which may come from a service's answer) cannot
  // end its element or add one; real ids hold nothing that escaping changes.
  entry.append(u"<id>").append(EscapeXmlText(videoId)).append(u"</id>\n");
  entry.append(u"</entry>\n");
  return platform::ConvertWideToUtf8(entry);
}

std::u16string ReadPlaylistId(std::string_view answer) {
  XmlDocument document;
  int32_t status = kStatusFail;
  document.Create(&status);
  std::u16string id;
  if (status == kStatusOk && document.LoadXml(platform::ConvertNarrowToWide(answer)) == kStatusOk)
    document.GetNodeText("entry/yt:playlistId", id);
  document.Close();
  return id;
}

std::u16string FindPlaylistInFeed(std::u16string_view feed, std::u16string_view title) {
  XmlDocument document;
  int32_t status = kStatusFail;
  document.Create(&status);
  std::u16string id;
  if (status == kStatusOk && document.LoadXml(feed) == kStatusOk) {
    const platform::DomNode list = document.SelectNode("feed");
    for (const platform::DomNode& entry :
         list.IsNull() ? std::vector<platform::DomNode>{} : list.Children()) {
      if (entry.Name() != u"entry") continue;
      // The first match ends the walk, its id empty or not.
      if (std::optional<std::u16string> found = IdOfMatchingEntry(entry, title)) {
        id = std::move(*found);
        break;
      }
    }
  }
  document.Close();
  return id;
}

}  // namespace onlineupload::youtube
