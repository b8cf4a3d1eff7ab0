// dom_wellformed_internal.h - the well-formedness rules pugixml leaves to its caller.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace onlineupload::platform {

// Replaces each reference in text by its character: the five predefined entities and decimal or
// hexadecimal character references of XML characters. False when an '&' starts anything else.
bool ExpandReferences(std::string& text);

// Whether an XML declaration at the start of text ends with "?>" (pugixml also ends one at "/>");
// true for a text without one. No pseudo-attribute value may hold '>', so the first '>' is its
// end.
bool DeclarationEndsWithQuestionMark(std::u16string_view text);

// Completes a parse made with parse_fragment and parse_comments and without parse_escapes: the
// document level holds exactly one element, no character data, and a declaration only in first
// place with version, then optionally encoding and standalone; no "]]>" in character data, "<"
// in an attribute value or "--" in a comment; every reference in character data and attribute
// values is expanded. False when the document is not well-formed.
bool FinishWellFormedParse(pugi::xml_document& document);

}  // namespace onlineupload::platform
