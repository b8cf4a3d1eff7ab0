// xml_prefix_scan_internal.h - whether a document uses a namespace prefix that no declaration in
// scope binds, read from its text (one backend's parser drops such a prefix from the tree).
#pragma once

#include <string_view>

namespace onlineupload::platform {

// For a text the parser has taken as well-formed: true when an element or attribute name has a
// prefix that no xmlns declaration of its element or an enclosing one binds (xml is always
// bound), or a colon that does not part a prefix and a local name.
bool HasUnboundPrefix(std::u16string_view text);

}  // namespace onlineupload::platform
