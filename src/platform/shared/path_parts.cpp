// path_parts.cpp - splitting a path into directory, base name and extension, over the backend's
// separator rules.
#include "platform/files.h"
#include "platform/shared/path_name_start_internal.h"

namespace onlineupload::platform {

// The directory keeps its trailing separator (or drive), and a dot inside it starts no extension.
// A name that begins with dots (".profile") is a hidden file's name, not an extension: the leading
// dots belong to the base name and the extension starts at the last dot after them.
PathParts SplitPath(std::u16string_view path) {
  PathParts parts;
  const size_t nameStart = PathNameStart(path);
  parts.directory = path.substr(0, nameStart);
  std::u16string_view name = path.substr(nameStart);
  size_t firstAfterDots = name.find_first_not_of(u'.');
  size_t dot = firstAfterDots == std::u16string_view::npos ? std::u16string_view::npos
                                                           : name.find_last_of(u'.');
  if (dot == std::u16string_view::npos || dot < firstAfterDots) {
    parts.baseName = name;
  } else {
    parts.baseName = name.substr(0, dot);
    parts.extension = name.substr(dot);
  }
  return parts;
}

std::u16string FileNameOfPath(std::u16string_view path) {
  return std::u16string(path.substr(PathNameStart(path)));
}

}  // namespace onlineupload::platform
