// xml_text_checks_internal.h - what makes a text no well-formed XML document before any parser
// reads it, shared by the backends.
#pragma once

#include <string_view>

namespace onlineupload::platform {

// A control character other than tab, line feed and carriage return (U+0000 among them): no XML
// character, anywhere in a document.
bool HoldsControlCharacter(std::u16string_view text);

// An xml declaration behind white space (a byte order mark in front is no part of the text): it
// may only open the document.
bool DeclarationAfterWhiteSpace(std::u16string_view text);

}  // namespace onlineupload::platform
