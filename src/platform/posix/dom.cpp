// dom.cpp - DomDocument and DomNode over pugixml, which keeps names as written (prefixes too).
#include "platform/dom.h"

#include <pugixml.hpp>
#include <string>

#include "platform/codepage.h"
#include "platform/posix/dom_wellformed_internal.h"
#include "platform/shared/xml_prefix_scan_internal.h"
#include "platform/shared/xml_text_checks_internal.h"

namespace onlineupload::platform {
namespace {

pugi::xml_node NodeOf(void* handle) {
  return pugi::xml_node(static_cast<pugi::xml_node_struct*>(handle));
}

std::string Utf8(std::u16string_view text) { return ConvertWideToUtf8(text); }

std::u16string Wide(const char* utf8) { return ConvertUtf8ToWide(utf8); }

bool IsText(const pugi::xml_node& node) {
  return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Iterative, so a deeply nested answer cannot exhaust the stack.
void AppendText(const pugi::xml_node& root, std::string& text) {
  if (IsText(root)) {
    text += root.value();
    return;
  }
  pugi::xml_node node = root.first_child();
  while (node) {
    if (IsText(node)) text += node.value();
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (!node.next_sibling()) {
      node = node.parent();
      if (node == root) return;
    }
    node = node.next_sibling();
  }
}

// Depth first over the path's steps, so the first match in document order wins even when an
// earlier element of the right name leads nowhere.
pugi::xml_node FindPath(const pugi::xml_node& from, const std::vector<std::string>& steps,
                        size_t step) {
  for (pugi::xml_node child : from.children()) {
    if (child.type() != pugi::node_element || steps[step] != child.name()) continue;
    if (step + 1 == steps.size()) return child;
    pugi::xml_node found = FindPath(child, steps, step + 1);
    if (found) return found;
  }
  return pugi::xml_node();
}

std::vector<std::string> SplitSteps(std::string_view path) {
  std::vector<std::string> steps;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    steps.emplace_back(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) return steps;
    start = slash + 1;
  }
}

// Reads name='value' and name="value" pairs, the form of the xml declaration's content.
void AddPseudoAttributes(pugi::xml_node declaration, std::string_view data) {
  size_t i = 0;
  auto skipSpace = [&] {
    while (i < data.size() &&
           (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
      ++i;
  };
  while (true) {
    skipSpace();
    size_t nameStart = i;
    while (i < data.size() && data[i] != '=' && data[i] != ' ' && data[i] != '\t') ++i;
    std::string name(data.substr(nameStart, i - nameStart));
    skipSpace();
    if (name.empty() || i >= data.size() || data[i] != '=') return;
    ++i;
    skipSpace();
    if (i >= data.size() || (data[i] != '\'' && data[i] != '"')) return;
    char quote = data[i++];
    size_t valueEnd = data.find(quote, i);
    if (valueEnd == std::string_view::npos) return;
    declaration.append_attribute(name.c_str())
        .set_value(std::string(data.substr(i, valueEnd - i)).c_str());
    i = valueEnd + 1;
  }
}

}  // namespace

std::u16string DomNode::Name() const {
  if (IsNull()) return {};
  return Wide(NodeOf(handle).name());
}

std::vector<DomNode> DomNode::Children() const {
  std::vector<DomNode> children;
  if (IsNull()) return children;
  for (pugi::xml_node child : NodeOf(handle).children()) {
    if (child.type() == pugi::node_element)
      children.push_back(DomNode(tree, child.internal_object()));
  }
  return children;
}

bool DomNode::HasAttribute(std::u16string_view name) const {
  if (IsNull()) return false;
  return static_cast<bool>(NodeOf(handle).attribute(Utf8(name).c_str()));
}

bool DomNode::GetAttribute(std::u16string_view name, std::u16string& value) const {
  if (IsNull()) return false;
  pugi::xml_attribute attribute = NodeOf(handle).attribute(Utf8(name).c_str());
  if (!attribute) return false;
  value = Wide(attribute.value());
  return true;
}

void DomNode::SetAttribute(std::u16string_view name, std::u16string_view value) {
  if (IsNull()) return;
  pugi::xml_node node = NodeOf(handle);
  std::string utf8Name = Utf8(name);
  pugi::xml_attribute attribute = node.attribute(utf8Name.c_str());
  if (!attribute) attribute = node.append_attribute(utf8Name.c_str());
  attribute.set_value(Utf8(value).c_str());
}

std::u16string DomNode::Text() const {
  if (IsNull()) return {};
  std::string text;
  AppendText(NodeOf(handle), text);
  return ConvertUtf8ToWide(text);
}

struct DomTree {
  pugi::xml_document document;
};

// Every load and reset starts a tree of its own, so the nodes of the previous one stay intact.
struct DomDocument::Impl {
  std::shared_ptr<DomTree> tree = std::make_shared<DomTree>();

  DomNode Node(const pugi::xml_node& node) const {
    return node ? DomNode(tree, node.internal_object()) : DomNode();
  }
};

DomDocument::DomDocument() : impl(std::make_unique<Impl>()) {}

DomDocument::~DomDocument() = default;

// pugixml checks the structure; what it leaves unchecked (one root element, nothing but markup
// around it, no attribute named twice, the declaration's form and place, bound prefixes, the
// sequences text, attribute values and comments may not hold, references) is checked around the
// parse, and control characters (U+0000 would end its input early) are no XML characters anyway.
// The text is UTF-16 in memory already, so an encoding named in its declaration is ignored.
bool DomDocument::Load(std::u16string_view text) {
  impl->tree = std::make_shared<DomTree>();
  pugi::xml_document& document = impl->tree->document;
  constexpr unsigned kOptions = (pugi::parse_default | pugi::parse_fragment |
                                 pugi::parse_declaration | pugi::parse_comments) &
                                ~pugi::parse_escapes;
  bool parsed = !HoldsControlCharacter(text) && !DeclarationAfterWhiteSpace(text) &&
                DeclarationEndsWithQuestionMark(text) &&
                document.load_buffer(text.data(), text.size() * sizeof(char16_t), kOptions,
                                     pugi::encoding_utf16) &&
                FinishWellFormedParse(document) && !HasUnboundPrefix(text);
  if (!parsed) document.reset();
  return parsed;
}

// pugixml keeps the xml declaration as a node of its own kind whose content is attributes; any
// other target becomes a processing instruction with its data as value.
DomNode DomDocument::ResetToDeclaration(std::u16string_view target, std::u16string_view data) {
  impl->tree = std::make_shared<DomTree>();
  pugi::xml_document& document = impl->tree->document;
  std::string utf8Target = Utf8(target);
  pugi::xml_node node;
  if (utf8Target == "xml") {
    node = document.append_child(pugi::node_declaration);
    AddPseudoAttributes(node, Utf8(data));
  } else {
    node = document.append_child(pugi::node_pi);
    node.set_name(utf8Target.c_str());
    node.set_value(Utf8(data).c_str());
  }
  return impl->Node(node);
}

DomNode DomDocument::SelectNode(std::u16string_view path) const {
  if (path.empty()) return DomNode();
  std::vector<std::string> steps = SplitSteps(Utf8(path));
  return impl->Node(FindPath(impl->tree->document, steps, 0));
}

}  // namespace onlineupload::platform
