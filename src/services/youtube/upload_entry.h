// upload_entry.h - the Atom entry that carries an upload's metadata, and its temporary file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace onlineupload::youtube {

struct VideoMetadata {
  std::u16string title;
  std::u16string description;
  std::u16string tags;
  std::u16string category;
  std::u16string privacy;  // "unlisted", "true" (private) or anything else (public)
};

// The entry as UTF-8 with CR LF line ends: values XML-escaped (the scheme too: it comes from a
// document read over plain HTTP), the access-control line only for "unlisted", the private line
// only for "true".
std::string BuildUploadEntry(const VideoMetadata& metadata, std::u16string_view categoryScheme);

// Writes entry into a new temporary file named with the prefix "XML" and returns its full path;
// nullopt (and no file left behind) when it cannot be created or written.
std::optional<std::u16string> WriteEntryFile(const std::string& entry);

}  // namespace onlineupload::youtube
