// dom.h - a parsed XML document: selection by element path, attributes and text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace onlineupload::platform {

// The parsed tree a DomDocument holds; its nodes share it with the document.
struct DomTree;

// A reference to one node of a parsed tree. It shares ownership of that tree, so a node stays
// valid, with the content it had, after its document loads another text, resets or is destroyed;
// it never shows the document's new content. A default-constructed node is the null node.
class DomNode {
 public:
  DomNode() = default;
  bool IsNull() const { return handle == nullptr; }
  std::u16string Name() const;            // as written, prefix included
  std::vector<DomNode> Children() const;  // element children, in document order
  bool HasAttribute(std::u16string_view name) const;
  bool GetAttribute(std::u16string_view name, std::u16string& value) const;
  void SetAttribute(std::u16string_view name, std::u16string_view value);  // adds or replaces
  std::u16string Text() const;  // concatenated text of the node and its descendants

 private:
  friend class DomDocument;
  DomNode(std::shared_ptr<DomTree> owner, void* node) : tree(std::move(owner)), handle(node) {}
  std::shared_ptr<DomTree> tree;  // keeps handle's tree alive
  void* handle = nullptr;
};

class DomDocument {
 public:
  DomDocument();
  ~DomDocument();
  DomDocument(const DomDocument&) = delete;
  DomDocument& operator=(const DomDocument&) = delete;

  // Replaces the content with the parsed text; false (content empty) when it is not a well-formed
  // document: exactly one root element, only markup around it, no attribute named twice in an
  // element, every '&' a predefined entity or a character reference, no control character but
  // tab, line feed and carriage return, every prefix bound by a namespace declaration in scope,
  // no "]]>" in text, "<" in an attribute value or "--" in a comment, and a declaration only at
  // the very start.
  // Nodes taken before keep the tree they came from.
  bool Load(std::u16string_view text);
  // Replaces the content with one processing instruction and returns it.
  DomNode ResetToDeclaration(std::u16string_view target, std::u16string_view data);
  // The first node in document order reached from the document node by the slash-separated
  // element names of path, matched literally (prefixes included, namespaces ignored).
  DomNode SelectNode(std::u16string_view path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};

}  // namespace onlineupload::platform
