// path_name_start_internal.h - where a path's file name starts, by the backend's path rules.
#pragma once

#include <cstddef>
#include <string_view>

namespace onlineupload::platform {

// The index after the path's directory part (its last separator, or a drive prefix where the
// system has them); 0 when the path is a bare name.
size_t PathNameStart(std::u16string_view path);

}  // namespace onlineupload::platform
