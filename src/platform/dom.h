// dom.h - a parsed XML document: selection by element path, attributes and text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace onlineupload::platform {

// A handle to one node of a DomDocument; valid while the document lives. A default-constructed
// handle is the null node.
class DomNode {
 public:
  DomNode() = default;
  bool IsNull() const { return handle == nullptr; }
  std::u16string Name() const;  // as written, prefix included
  std::vector<DomNode> Children() const;  // element children, in document order
  bool HasAttribute(std::u16string_view name) const;
  bool GetAttribute(std::u16string_view name, std::u16string& value) const;
  void SetAttribute(std::u16string_view name, std::u16string_view value);  // adds or replaces
  std::u16string Text() const;  // concatenated text of the node and its descendants

 private:
  friend class DomDocument;
  explicit DomNode(void* node) : handle(node) {}
  void* handle = nullptr;
};

class DomDocument {
 public:
  DomDocument();
  ~DomDocument();
  DomDocument(const DomDocument&) = delete;
  DomDocument& operator=(const DomDocument&) = delete;

  // Replaces the content with the parsed text; false (content empty) when it does not parse.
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
