// playlists.cpp - the data API's playlist calls: creation, a user's playlist feed, adding a video,
// and one playlist's feed.
#include "sandbox/services/youtube/playlists.h"

#include "sandbox/hostile_answers.h"
#include "sandbox/responses.h"
#include "sandbox/server/text_case.h"
#include "sandbox/services/youtube/atom_tree.h"
#include "sandbox/services/youtube/gdata_auth.h"
#include "sandbox/services/youtube/gdata_errors.h"
#include "sandbox/services/youtube/user_profile.h"
#include "sandbox/services/youtube/youtube_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::youtube {
namespace {

// Answers the playlist calls with Atom XML built as strings, while PlaylistBook keeps the
// playlists themselves. A write passes Writer, which settles method, token and developer key, and
// later PostedEntry, which parses the body; each gives back a value or fills the refusal that the
// handler returns. Creation and adding a video then change the book, and the feeds are built from
// copies read out of it. The reads ask for no developer key.
std::string Namespaces() {
  return " xmlns='" + std::string(kAtomNamespace) + "' xmlns:yt='" + kYouTubeNamespace + "'";
}

Response AtomResponse(int status, std::string xml) {
  return TextResponse(status, "<?xml version='1.0' encoding='UTF-8'?>" + std::move(xml),
                      "application/atom+xml; charset=UTF-8");
}

// withNamespaces is true for an entry that is the whole document and false inside a feed, whose
// root element already declares the prefixes. The id is written twice, in the tag and in
// yt:playlistId, from one AnswerXmlText result, so the two agree.
std::string PlaylistEntry(const Playlist& playlist, const std::string& userName,
                          bool withNamespaces, const HostileValues& hostile) {
  const std::string id = AnswerXmlText(hostile, playlist.id);
  return std::string("<entry") + (withNamespaces ? Namespaces() : "") +
         "><id>tag:youtube.com,2008:user:" + EscapeHtml(userName) + ":playlist:" + id +
         "</id><title>" + EscapeHtml(playlist.title) + "</title><summary>" +
         EscapeHtml(playlist.summary) + "</summary><yt:countHint>" +
         std::to_string(playlist.videoIds.size()) + "</yt:countHint><yt:playlistId>" + id +
         "</yt:playlistId></entry>";
}

// The caller of a write: a valid token over TLS and the developer key.
std::optional<Account> Writer(const Request& request, ServiceContext& context, Response* refusal) {
  // PlaylistCall sends every method but GET to AddVideo, so this check is what turns a PUT or
  // DELETE away with 405, before the token is looked at.
  if (request.method != "POST") {
    *refusal = GDataError(405, "GData", "MethodNotAllowed", request.method);
    return std::nullopt;
  }
  auto account = AuthenticatedUser(request, context, refusal);
  // The || stops at a missing account, so the developer key is not checked then and refusal keeps
  // the token's error.
  if (!account || !DeveloperKeyAccepted(request, refusal)) return std::nullopt;
  return account;
}

// The posted Atom entry, or the refusal.
std::optional<XmlElement> PostedEntry(const Request& request, Response* refusal) {
  const std::string* type = request.Find("Content-Type");
  // Parameters and case do not matter: "Application/Atom+XML; charset=UTF-8" is cut at the
  // semicolon and lowered to "application/atom+xml". Without a semicolon find gives npos and the
  // whole value is taken; a missing header becomes empty text and is refused below.
  const std::string mediaType =
      type != nullptr ? ToLowerAscii(type->substr(0, type->find(';'))) : "";
  if (mediaType != "application/atom+xml") {
    *refusal = GDataError(415, "GData", "ContentTypeException", "Expected application/atom+xml.");
    return std::nullopt;
  }
  std::string error;
  auto entry = ParseXmlTree(request.body, &error);
  if (!entry)
    *refusal = GDataError(400, "GData", "ParseException", error);
  else if (entry->ns != kAtomNamespace || entry->local != "entry") {
    *refusal = GDataError(400, "GData", "ParseException", "Expected an Atom entry.");
    // The XML parsed, but its root is not an Atom entry. Callers test only the returned optional,
    // so it has to be emptied or they would go on with the wrong element.
    entry.reset();
  }
  return entry;
}

Response AddVideo(const Request& request, ServiceContext& context, PlaylistBook& book,
                  const std::string& playlistId) {
  Response refusal;
  const auto account = Writer(request, context, &refusal);
  if (!account) return refusal;
  const auto found = book.Find(playlistId);
  if (!found) return NotFoundError("Playlist not found");
  const Playlist& playlist = *found;
  // Ownership is settled before the body is parsed, so a playlist of another account gives 403
  // whatever was posted.
  if (playlist.accountId != account->id)
    return GDataError(403, "GData", "ServiceForbiddenException", "You do not own this playlist.");
  const auto entry = PostedEntry(request, &refusal);
  if (!entry) return refusal;
  // A missing or empty id is "required", while one the store has no video for is "invalid_value".
  // The text goes to the store as it stands, with no tag prefix taken off.
  const XmlElement* id = entry->Child(kAtomNamespace, "id");
  if (id == nullptr || id->text.empty()) return ValidationError("required", "/entry/id");
  const auto video = context.store.FindVideo(kServiceName, id->text);
  if (!video) return ValidationError("invalid_value", "/entry/id");
  // playlist is a copy made by Find, so the video is added through the book, by id.
  book.AddVideo(playlist.id, video->id);
  return AtomResponse(201, "<entry" + Namespaces() +
                               "><id>tag:youtube.com,2008:playlist:" + playlist.id + ":" +
                               video->id + "</id><title>" + EscapeHtml(video->title) +
                               "</title><yt:videoid>" + video->id + "</yt:videoid></entry>");
}

Response PlaylistVideos(const Playlist& playlist) {
  std::string xml = "<feed" + Namespaces() + "><id>tag:youtube.com,2008:playlist:" + playlist.id +
                    "</id><title>" + EscapeHtml(playlist.title) + "</title><yt:playlistId>" +
                    playlist.id + "</yt:playlistId>";
  // An empty playlist still gives a complete feed, only without entries.
  for (const std::string& video : playlist.videoIds)
    xml += "<entry><id>tag:youtube.com,2008:playlist:" + playlist.id + ":" + video +
           "</id><yt:videoid>" + video + "</yt:videoid></entry>";
  return AtomResponse(200, xml + "</feed>");
}

}  // namespace

Response CreatePlaylist(const Request& request, ServiceContext& context, PlaylistBook& book) {
  Response refusal;
  const auto account = Writer(request, context, &refusal);
  if (!account) return refusal;
  const auto entry = PostedEntry(request, &refusal);
  if (!entry) return refusal;
  const XmlElement* title = entry->Child(kAtomNamespace, "title");
  if (title == nullptr || title->text.empty()) return ValidationError("required", "/entry/title");
  const XmlElement* summary = entry->Child(kAtomNamespace, "summary");
  // The id is passed in, not left to Create's default argument, so that it can go through Apply
  // under youtube.playlist_id. A missing summary is stored as empty text.
  const auto playlist =
      book.Create(account->id, title->text, summary ? summary->text : "",
                  context.store.Hostile().Apply("youtube.playlist_id", NewPlaylistId()));
  // Create returns nullopt only for a title the account already has, so the error can name the
  // title without a further check.
  if (!playlist) return ValidationError("duplicate", "/entry/title");
  return AtomResponse(
      201, PlaylistEntry(*playlist, UserNameOf(*account), true, context.store.Hostile()));
}

Response UserPlaylists(const Request& request, ServiceContext& context, const PlaylistBook& book,
                       const std::string& user) {
  if (request.method != "GET") return GDataError(405, "GData", "MethodNotAllowed", request.method);
  Response refusal;
  const auto account = UserNamed(request, context, user, &refusal);
  if (!account) return refusal;
  // The feed carries the account's own name, so a request for "default" or for an account id is
  // answered under the user name too.
  const std::string name = UserNameOf(*account);
  std::string xml = "<feed" + Namespaces() + "><id>tag:youtube.com,2008:user:" + EscapeHtml(name) +
                    ":playlists</id><title>Playlists of " + EscapeHtml(name) + "</title>";
  // OfAccount returns copies, so the book is not locked while the XML is built.
  for (const Playlist& playlist : book.OfAccount(account->id))
    xml += PlaylistEntry(playlist, name, false, context.store.Hostile());
  return AtomResponse(200, xml + "</feed>");
}

Response PlaylistCall(const Request& request, ServiceContext& context, PlaylistBook& book,
                      const std::string& playlistId) {
  if (request.method != "GET") return AddVideo(request, context, book, playlistId);
  const auto playlist = book.Find(playlistId);
  if (!playlist) return NotFoundError("Playlist not found");
  return PlaylistVideos(*playlist);
}

}  // namespace onlineupload::sandbox::youtube
