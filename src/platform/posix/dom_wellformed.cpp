// dom_wellformed.cpp - the well-formedness rules pugixml leaves to its caller.
#include <iterator>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "platform/posix/dom_wellformed_internal.h"
#include "platform/posix/utf8_internal.h"

namespace onlineupload::platform {
namespace {

// Checks a parsed pugixml document for rules the parser does not enforce, and replaces the
// references in its text and attribute values in place. FinishWellFormedParse first checks the
// top-level nodes, then visits the nodes in document order, testing each for repeated attributes
// before expanding its values. Expansion runs through ExpandReferences, which also works on a
// plain string. DeclarationEndsWithQuestionMark is separate: it needs the source text, not the
// parsed tree.
constexpr char32_t kNoCharacter = 0xFFFFFFFF;

bool IsXmlCharacter(char32_t code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

int DigitValue(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The character of "#65" or "#x41"; kNoCharacter when digits are missing, wrong or name no XML
// character.
char32_t CharacterReference(std::string_view body) {
  // Only a lowercase x selects hexadecimal; "#X41" is read as decimal and fails at the X.
  int base = body.size() > 1 && body[1] == 'x' ? 16 : 10;
  std::string_view digits = body.substr(base == 16 ? 2 : 1);
  if (digits.empty()) return kNoCharacter;
  char32_t code = 0;
  for (char c : digits) {
    int digit = DigitValue(c, base);
    if (digit < 0) return kNoCharacter;
    code = code * base + digit;
    // Checking after each digit keeps code small enough that the next multiplication cannot wrap,
    // however many digits follow.
    if (code > 0x10FFFF) return kNoCharacter;
  }
  // Character zero is refused here too, so an expanded value never gains a terminator that would
  // cut it short as a C string.
  return IsXmlCharacter(code) ? code : kNoCharacter;
}

char32_t PredefinedEntity(std::string_view name) {
  if (name == "lt") return '<';
  if (name == "gt") return '>';
  if (name == "amp") return '&';
  if (name == "apos") return '\'';
  if (name == "quot") return '"';
  return kNoCharacter;
}

// Rewrites a value only when it holds a reference.
template <typename Item>
bool ExpandValue(Item item, const char* value) {
  if (std::string_view(value).find('&') == std::string_view::npos) return true;
  std::string text = value;
  if (!ExpandReferences(text)) return false;
  item.set_value(text.c_str());
  return true;
}

bool ExpandInNode(pugi::xml_node node) {
  // Only plain character data is expanded; in a CDATA section or a comment an '&' stands for
  // itself.
  if (node.type() == pugi::node_pcdata && !ExpandValue(node, node.value())) return false;
  for (pugi::xml_attribute attribute : node.attributes()) {
    if (!ExpandValue(attribute, attribute.value())) return false;
  }
  return true;
}

// An element names each attribute once: with two, which one a reader gets would be a guess.
bool HasRepeatedAttribute(pugi::xml_node node) {
  if (node.type() != pugi::node_element || !node.first_attribute()) return false;
  std::unordered_set<std::string_view> names;
  for (pugi::xml_attribute attribute : node.attributes()) {
    // The set holds views of the node's own names, so they must stay unchanged while it is in use.
    if (!names.insert(attribute.name()).second) return true;
  }
  return false;
}

// What pugixml takes though XML does not, seen before references are expanded: "]]>" in
// character data, "<" in an attribute value, "--" inside a comment or a "-" ending it.
bool HasForbiddenSequence(pugi::xml_node node) {
  const std::string_view value = node.value();
  switch (node.type()) {
    case pugi::node_pcdata:
      return value.find("]]>") != std::string_view::npos;
    case pugi::node_comment:
      return value.find("--") != std::string_view::npos || value.ends_with('-');
    case pugi::node_element:
      for (pugi::xml_attribute attribute : node.attributes()) {
        if (std::string_view(attribute.value()).find('<') != std::string_view::npos) return true;
      }
      return false;
    default:
      return false;
  }
}

// The declaration's pseudo-attributes: version, then optionally encoding, then optionally
// standalone, and nothing else.
bool IsWellFormedDeclaration(pugi::xml_node declaration) {
  static constexpr std::string_view kOrder[] = {"version", "encoding", "standalone"};
  pugi::xml_attribute attribute = declaration.first_attribute();
  if (!attribute || std::string_view(attribute.name()) != kOrder[0]) return false;
  size_t next = 1;
  for (attribute = attribute.next_attribute(); attribute; attribute = attribute.next_attribute()) {
    while (next < std::size(kOrder) && kOrder[next] != attribute.name()) ++next;
    // next only moves forward, so a repeated, misplaced or unknown name runs off the end. After
    // version and standalone next is 3, and a following encoding is refused.
    if (next == std::size(kOrder)) return false;
    ++next;
  }
  return true;
}

bool CheckDocumentLevel(const pugi::xml_document& document) {
  int elements = 0;
  for (pugi::xml_node child : document.children()) {
    switch (child.type()) {
      case pugi::node_element:
        ++elements;
        break;
      case pugi::node_pcdata:
      case pugi::node_cdata:
        return false;
      case pugi::node_declaration:
        if (child != document.first_child() || !IsWellFormedDeclaration(child)) return false;
        break;
      // Comments, processing instructions and a document type may stand beside the root element.
      default:
        break;
    }
  }
  return elements == 1;
}

}  // namespace

bool ExpandReferences(std::string& text) {
  size_t ampersand = text.find('&');
  if (ampersand == std::string::npos) return true;
  std::string expanded;
  expanded.reserve(text.size());
  size_t done = 0;
  while (ampersand != std::string::npos) {
    expanded.append(text, done, ampersand - done);
    size_t semicolon = text.find(';', ampersand + 1);
    if (semicolon == std::string::npos) return false;
    std::string_view body(text.data() + ampersand + 1, semicolon - ampersand - 1);
    char32_t code =
        !body.empty() && body[0] == '#' ? CharacterReference(body) : PredefinedEntity(body);
    if (code == kNoCharacter) return false;
    AppendUtf8(expanded, code);
    // The search resumes behind the reference, so its result is not expanded again: "&amp;lt;"
    // becomes "&lt;", not "<".
    done = semicolon + 1;
    ampersand = text.find('&', done);
  }
  expanded.append(text, done);
  // text is replaced only once every reference has proved valid; on failure the caller's string is
  // unchanged.
  text = std::move(expanded);
  return true;
}

bool DeclarationEndsWithQuestionMark(std::u16string_view text) {
  if (text.substr(0, 5) != u"<?xml" || text.size() == 5) return true;
  char16_t after = text[5];
  if (after != u' ' && after != u'\t' && after != u'\r' && after != u'\n' && after != u'?')
    return true;  // a processing instruction of another target, such as "xml-stylesheet"
  size_t close = text.find(u'>');
  return close != std::u16string_view::npos && close > 5 && text[close - 1] == u'?';
}

// Iterative, so a deeply nested document cannot exhaust the stack.
bool FinishWellFormedParse(pugi::xml_document& document) {
  if (!CheckDocumentLevel(document)) return false;
  pugi::xml_node node = document.first_child();
  while (node) {
    if (HasRepeatedAttribute(node) || HasForbiddenSequence(node) || !ExpandInNode(node))
      return false;
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling()) node = node.parent();
    if (node) node = node.next_sibling();
  }
  return true;
}

}  // namespace onlineupload::platform
