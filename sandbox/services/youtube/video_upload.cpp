// video_upload.cpp - the data API's direct upload (POST /feeds/api/users/default/uploads on the
// upload host): an Atom entry with the metadata and the video in one multipart body.
#include "sandbox/services/youtube/video_upload.h"

#include "sandbox/hostile_answers.h"
#include "sandbox/multipart.h"
#include "sandbox/responses.h"
#include "sandbox/server/text_case.h"
#include "sandbox/services/youtube/atom_tree.h"
#include "sandbox/services/youtube/category_document.h"
#include "sandbox/services/youtube/gdata_auth.h"
#include "sandbox/services/youtube/gdata_errors.h"
#include "sandbox/services/youtube/google_values.h"
#include "sandbox/services/youtube/related_body.h"
#include "sandbox/services/youtube/user_profile.h"
#include "sandbox/services/youtube/youtube_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::youtube {
namespace {

// Takes in one video and answers with the Atom entry of what was stored. UploadVideo first checks
// the request itself, then has ReadRelatedParts or ReadFormParts split the body into entry text
// and video, and ReadEntry copies the parsed entry into a StoredVideo. These three return a filled
// optional to refuse and nullopt to go on, the reverse of UserNamed, where an empty result means
// refusal. The video part may point into the request's body or into held, so both must live until
// the store's AddVideo has returned.
std::string MediaType(const std::string& contentType) {
  std::string type = ToLowerAscii(contentType.substr(0, contentType.find(';')));
  while (!type.empty() && type.back() == ' ') type.pop_back();
  return type;
}

// The metadata of the entry, or the validation error that refuses it.
std::optional<Response> ReadEntry(const XmlElement& entry, StoredVideo& video) {
  if (entry.ns != kAtomNamespace || entry.local != "entry")
    return ValidationError("invalid_value", "/");
  const XmlElement* group = entry.Child(kMediaNamespace, "group");
  if (group == nullptr) return ValidationError("required", "media:group");
  const XmlElement* title = group->Child(kMediaNamespace, "title");
  if (title == nullptr || title->text.empty())
    return ValidationError("required", "media:group/media:title/text()");
  const XmlElement* category = group->Child(kMediaNamespace, "category");
  // Read before category is known to exist, hence the null guard. The next check can then report a
  // missing category as "required" before the scheme is judged.
  const std::string* scheme = category != nullptr ? category->Attribute("scheme") : nullptr;
  if (category == nullptr || category->text.empty())
    return ValidationError("required", "media:group/media:category");
  // The term counts only under the expected scheme, so a valid term with another scheme, or with
  // none, is refused as "invalid_value".
  if (scheme == nullptr || *scheme != kCategoryScheme || !IsAssignableTerm(category->text)) {
    return ValidationError("invalid_value", "media:group/media:category[@scheme='" +
                                                std::string(kCategoryScheme) + "']/text()");
  }
  // video is written only from here on, after the last check that can refuse, so a refused entry
  // leaves it untouched.
  video.title = title->text;
  if (const XmlElement* description = group->Child(kMediaNamespace, "description"))
    video.description = description->text;
  const XmlElement* keywords = group->Child(kMediaNamespace, "keywords");
  video.metadata["category"] = category->text;
  video.metadata["keywords"] = keywords != nullptr ? keywords->text : "";
  // Only the presence of yt:private counts; its text is not read.
  video.metadata["private"] = group->Child(kYouTubeNamespace, "private") ? "true" : "false";
  const XmlElement* access = entry.Child(kYouTubeNamespace, "accessControl");
  // Both attributes must be there and match: action='list' with permission='denied' makes the
  // video unlisted, while action='list' with permission='allowed', or with no permission, does
  // not. Each attribute is tested for null before it is dereferenced.
  const bool unlisted = access != nullptr && access->Attribute("action") &&
                        *access->Attribute("action") == "list" && access->Attribute("permission") &&
                        *access->Attribute("permission") == "denied";
  video.metadata["unlisted"] = unlisted ? "true" : "false";
  return std::nullopt;
}

// The entry's text and the video part, whose content points into the request's body or into
// held, or stayed in the body's file.
struct UploadParts {
  std::string entry;
  MultipartPart video;
  // Keeps alive the strings that video.content may view; it has to travel with video, because the
  // parsed form or related body is gone once its reader returns.
  std::vector<std::shared_ptr<const std::string>> held;
};

// The result is always filled. It is an optional so that the part readers can return it directly
// as their refusal.
std::optional<Response> PartsRefused(const std::string& reason) {
  return GDataError(400, "GData", "ParseException", reason);
}

// The entry part's text; nullopt when it is too long to have been read into memory.
std::optional<std::string> EntryText(const MultipartPart& atom) {
  if (atom.file) return std::nullopt;
  // The text is copied, so the entry, unlike the video, does not depend on held or on the
  // request's body.
  return std::string(atom.content);
}

// multipart/form-data, as the library sends it: the entry named "xml", then the video named as
// the Slug.
std::optional<Response> ReadFormParts(const Request& request, const std::string& slug,
                                      UploadParts& parts) {
  const MultipartForm form = ParseMultipart(request);
  if (!form.Ok()) return PartsRefused(form.error);
  // Exactly two parts, in this order: an extra form field is refused as much as a missing video.
  if (form.parts.size() != 2) return PartsRefused("Expected the Atom entry and the video.");
  const MultipartPart& atom = form.parts[0];
  if (atom.name != "xml" || MediaType(atom.contentType) != "application/atom+xml")
    return PartsRefused("The first part must be the Atom entry, named xml, application/atom+xml.");
  const MultipartPart& media = form.parts[1];
  // filename is what marks the part as a file. Its name must equal the Slug exactly, case
  // included.
  if (!media.filename || media.name != slug)
    return PartsRefused("The second part must be the video file, named as the Slug header.");
  const auto entry = EntryText(atom);
  if (!entry) return PartsRefused("The Atom entry is too long.");
  parts = UploadParts{*entry, media, form.held};
  return std::nullopt;
}

// multipart/related, as the service's documentation gives it: the entry, then the video.
std::optional<Response> ReadRelatedParts(const Request& request, UploadParts& parts) {
  const RelatedBody related = ParseRelatedBody(request);
  if (!related.error.empty()) return PartsRefused(related.error);
  // The count is tested first, so parts[0] is not touched when there are fewer parts. The video's
  // own type is not checked, only passed on.
  if (related.parts.size() != 2 ||
      MediaType(related.parts[0].contentType) != "application/atom+xml")
    return PartsRefused("Expected the Atom entry (application/atom+xml), then the video.");
  const auto entry = EntryText(related.parts[0]);
  if (!entry) return PartsRefused("The Atom entry is too long.");
  // The parts have no names here, so unlike the form there is nothing to compare with the Slug.
  parts = UploadParts{*entry, related.parts[1], related.held};
  return std::nullopt;
}

// Draws ids until the store lets one be reserved. Apply runs inside the loop, so the id that is
// reserved is the final one, in the form that is stored and answered.
std::string UniqueVideoId(ServiceContext& context) {
  std::string id;
  do {
    id = context.store.Hostile().Apply("youtube.video_id", NewVideoId());
  } while (!context.store.ReserveVideoId(id));
  return id;
}

// The id goes through AnswerXmlText wherever it is written, the title, description and author
// through EscapeHtml. The address is built once, so the entry's id and its self link are the same.
std::string UploadedEntry(const StoredVideo& video, const Account& account,
                          const HostileValues& hostile) {
  const std::string address =
      "http://gdata.youtube.com/feeds/api/videos/" + AnswerXmlText(hostile, video.id);
  return "<?xml version='1.0' encoding='UTF-8'?><entry xmlns='" + std::string(kAtomNamespace) +
         "' xmlns:media='" + kMediaNamespace + "' xmlns:yt='" + kYouTubeNamespace + "'><id>" +
         address + "</id><title type='text'>" + EscapeHtml(video.title) +
         "</title><content type='text'>" + EscapeHtml(video.description) +
         "</content><link rel='alternate' type='text/html' href='http://www.youtube.com/watch?v=" +
         AnswerXmlText(hostile, video.id) +
         "'/><link rel='self' type='application/atom+xml' href='" + address + "'/><author><name>" +
         EscapeHtml(UserNameOf(account)) +
         "</name></author><media:group><media:title type='plain'>" + EscapeHtml(video.title) +
         "</media:title><yt:videoid>" + AnswerXmlText(hostile, video.id) +
         "</yt:videoid></media:group></entry>";
}

}  // namespace

Response UploadVideo(const Request& request, ServiceContext& context, const std::string& user) {
  if (request.method != "POST") return GDataError(405, "GData", "MethodNotAllowed", request.method);
  Response refusal;
  const auto account = UserNamed(request, context, user, &refusal);
  if (!account) return refusal;
  if (user != "default" && !AuthenticatedUser(request, context, &refusal)) return refusal;
  if (!DeveloperKeyAccepted(request, &refusal)) return refusal;
  // The Slug is needed before the body is read: ReadFormParts compares it with the video part's
  // name, and it becomes the stored file name.
  const std::string* slug = request.Find("Slug");
  if (slug == nullptr || slug->empty())
    return GDataError(400, "yt:validation", "required", "", "header", "Slug");

  const std::string* type = request.Find("Content-Type");
  UploadParts parts;
  // Only multipart/related picks the documented form; any other type, or no Content-Type at all,
  // goes to ReadFormParts.
  const auto refusedParts = type != nullptr && MediaType(*type) == "multipart/related"
                                ? ReadRelatedParts(request, parts)
                                : ReadFormParts(request, *slug, parts);
  if (refusedParts) return *refusedParts;
  std::string error;
  const auto entry = ParseXmlTree(parts.entry, &error);
  if (!entry) return GDataError(400, "GData", "ParseException", error);
  StoredVideo video;
  if (auto refused = ReadEntry(*entry, video)) return *refused;
  // The limit applies to the video part alone, not to the whole body, and a video of exactly the
  // limit passes. With a limit of 1000 bytes, 1000 is accepted and 1001 refused.
  if (parts.video.Size() > account->uploadSizeLimit)
    return GDataError(400, "yt:validation", "too_long", "", "header", "Content-Length");

  video.service = kServiceName;
  // The id is reserved after the checks above, so an upload they refuse uses none up.
  video.id = UniqueVideoId(context);
  video.accountId = account->id;
  video.fileName = *slug;
  video.contentType = parts.video.contentType;
  const auto stored = context.store.AddVideo(video, parts.video);
  if (!stored)
    return GDataError(500, "GData", "InternalServerException", "The video was not stored.");
  Response response = TextResponse(201, UploadedEntry(*stored, *account, context.store.Hostile()),
                                   "application/atom+xml; charset=UTF-8");
  // The address names the account, not the user from the request, so an upload to "default" is
  // answered with the user name in its place.
  response.headers.push_back({"Location", "http://gdata.youtube.com/feeds/api/users/" +
                                              UserNameOf(*account) + "/uploads/" + stored->id});
  return response;
}

}  // namespace onlineupload::sandbox::youtube
