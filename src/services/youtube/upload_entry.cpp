// upload_entry.cpp - the Atom entry that carries an upload's metadata, and its temporary file.
#include "services/youtube/upload_entry.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "services/youtube/youtube_settings.h"
#include "util/text.h"

namespace onlineupload::youtube {
namespace {

using platform::ConvertWideToUtf8;

constexpr std::string_view kLineEnd = "\r\n";

std::string EscapedUtf8(std::u16string_view value) {
  return ConvertWideToUtf8(EscapeXmlText(value));
}

std::string EntryStartTag() {
  std::string tag = "<entry xmlns=\"" + ConvertWideToUtf8(kAtomNamespace) + "\" \t";
  tag += "xmlns:media=\"" + ConvertWideToUtf8(kMediaNamespace) + "\" \t";
  tag += "xmlns:yt=\"" + ConvertWideToUtf8(kYouTubeNamespace) + "\">";
  return tag;
}

}  // namespace

std::string BuildUploadEntry(const VideoMetadata& metadata, std::u16string_view categoryScheme) {
  const std::string privacy = ConvertWideToUtf8(metadata.privacy);
  std::string entry;
  auto line = [&entry](std::string_view text) { entry.append(text).append(kLineEnd); };
  line("<?xml version=\"1.0\"  encoding=\"UTF-8\" standalone=\"no\"?>");
  line(EntryStartTag());
  if (privacy == "unlisted") line("\t\t<yt:accessControl action='list' permission='denied'/>");
  line("\t<media:group>");
  line("\t\t<media:title type=\"plain\">" + EscapedUtf8(metadata.title) + "</media:title>");
  line("\t\t<media:description type=\"plain\">" + EscapedUtf8(metadata.description) +
       "</media:description>");
  line("\t\t<media:category scheme=\"" + EscapedUtf8(categoryScheme) + "\">" +
       EscapedUtf8(metadata.category) + "</media:category>");
  line("\t\t<media:keywords>" + EscapedUtf8(metadata.tags) + "</media:keywords>");
  if (privacy == "true") line("\t\t<yt:private/>");
  line("\t</media:group>");
  line("</entry>");
  return entry;
}

std::optional<std::u16string> WriteEntryFile(const std::string& entry) {
  platform::TemporaryFile file;
  if (!file.Create(u"XML")) return std::nullopt;
  const bool written = file.Write(entry.data(), static_cast<uint32_t>(entry.size()));
  file.Close();
  if (!written) {
    platform::DeleteFileAt(file.Path());
    return std::nullopt;
  }
  return file.Path();
}

}  // namespace onlineupload::youtube
