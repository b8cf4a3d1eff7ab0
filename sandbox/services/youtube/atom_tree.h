// atom_tree.h - a posted Atom entry read as a tree of elements whose names carry their resolved
// namespaces, so any prefix a client chooses reads the same.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace onlineupload::sandbox::youtube {

struct XmlElement {
  std::string ns;                                 // namespace URI; empty for none
  std::string local;                              // name without prefix
  std::map<std::string, std::string> attributes;  // as written, namespace declarations left out
  std::string text;  // the element's own character data (entities decoded)
  std::vector<XmlElement> children;

  // The first child with that namespace and local name, or null.
  const XmlElement* Child(std::string_view childNs, std::string_view childLocal) const;
  const std::string* Attribute(std::string_view name) const;
};

// The root element of a well-formed document (one root, nothing after it, every prefix
// declared); nullopt with a reason in *error otherwise.
std::optional<XmlElement> ParseXmlTree(std::string_view text, std::string* error);

}  // namespace onlineupload::sandbox::youtube
