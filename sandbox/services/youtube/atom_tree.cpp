// atom_tree.cpp - a posted Atom entry read as a tree of elements whose names carry their resolved
// namespaces, so any prefix a client chooses reads the same.
#include "sandbox/services/youtube/atom_tree.h"

#include <pugixml.hpp>

namespace onlineupload::sandbox::youtube {
namespace {

using Scope = std::map<std::string, std::string>;  // prefix ("" for the default) to URI

// Reads node's namespace declarations into scope and the rest into element; false when a prefix
// of the element is not declared.
bool Convert(const pugi::xml_node& node, Scope scope, XmlElement& element, std::string* error) {
  // Declarations are collected before any name is resolved, because an element may use a prefix
  // that it declares itself: <a:entry xmlns:a='u'> puts "a" to "u" into scope and yields ns "u",
  // local "entry". Scope is a by-value copy, so what is added here reaches descendants but not
  // siblings or the parent.
  for (const pugi::xml_attribute& attribute : node.attributes()) {
    const std::string name = attribute.name();
    if (name == "xmlns")
      scope[""] = attribute.value();
    else if (name.starts_with("xmlns:"))
      scope[name.substr(6)] = attribute.value();
  }
  const std::string qualified = node.name();
  const size_t colon = qualified.find(':');
  const std::string prefix = colon == std::string::npos ? "" : qualified.substr(0, colon);
  const auto bound = scope.find(prefix);
  // Only a non-empty prefix can be undeclared; a plain name with no default namespace in scope is
  // valid and gets an empty ns. Attribute prefixes are not checked.
  if (bound == scope.end() && !prefix.empty()) {
    *error = "undeclared namespace prefix " + prefix;
    return false;
  }
  element.ns = bound != scope.end() ? bound->second : "";
  element.local = colon == std::string::npos ? qualified : qualified.substr(colon + 1);
  // Attributes keep their written name as the key, prefix included, so unlike elements they are
  // looked up by what the client typed.
  for (const pugi::xml_attribute& attribute : node.attributes()) {
    const std::string name = attribute.name();
    if (name != "xmlns" && !name.starts_with("xmlns:"))
      element.attributes[name] = attribute.value();
  }
  for (const pugi::xml_node& child : node.children()) {
    // Pieces of text around child elements are joined: "a<b/>c" gives the text "ac". Comments and
    // processing instructions match neither branch and are dropped.
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      element.text += child.value();
    } else if (child.type() == pugi::node_element) {
      // The child is added first and filled in place. The reference from back() stays valid
      // because the recursion only grows the child's own vector, never this one.
      element.children.emplace_back();
      if (!Convert(child, scope, element.children.back(), error)) return false;
    }
  }
  return true;
}

}  // namespace

// The pointer leads into children, so it lasts only as long as this element is neither destroyed
// nor given further children.
const XmlElement* XmlElement::Child(std::string_view childNs, std::string_view childLocal) const {
  for (const XmlElement& child : children) {
    if (child.ns == childNs && child.local == childLocal) return &child;
  }
  return nullptr;
}

// Null means the attribute is absent; one written with an empty value gives a pointer to an empty
// string.
const std::string* XmlElement::Attribute(std::string_view name) const {
  const auto found = attributes.find(std::string(name));
  return found != attributes.end() ? &found->second : nullptr;
}

std::optional<XmlElement> ParseXmlTree(std::string_view text, std::string* error) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(
      text.data(), text.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
  if (!parsed) {
    *error = std::string("not well-formed XML: ") + parsed.description();
    return std::nullopt;
  }
  pugi::xml_node root;
  // pugixml itself accepts several top-level elements, so the single root is enforced here: for
  // <a/><b/> root becomes a, and b is then refused. The XML declaration is a node too, but of a
  // type this loop passes over.
  for (const pugi::xml_node& child : document.children()) {
    if (child.type() == pugi::node_pcdata || (child.type() == pugi::node_element && root)) {
      *error = "not well-formed XML: content after the root element";
      return std::nullopt;
    }
    if (child.type() == pugi::node_element) root = child;
  }
  if (!root) {
    *error = "not well-formed XML: no root element";
    return std::nullopt;
  }
  XmlElement element;
  // The xml prefix is bound in advance because the namespace standard reserves it and documents
  // may use it undeclared.
  if (!Convert(root, Scope{{"xml", "http://www.w3.org/XML/1998/namespace"}}, element, error))
    return std::nullopt;
  return element;
}

}  // namespace onlineupload::sandbox::youtube
