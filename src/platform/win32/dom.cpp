// dom.cpp - DomDocument and DomNode over the MSXML DOM document, created through COM. Paths are
// walked here, child element by child element, by each element's name as written (prefix
// included), so no selection language and no namespace registration is involved.
#include "platform/dom.h"

#include <msxml2.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/shared/xml_prefix_scan_internal.h"
#include "platform/shared/xml_text_checks_internal.h"
#include "platform/win32/com_internal.h"

namespace onlineupload::platform {
namespace {

// MSXML 6 first: it parses strictly and resolves nothing external; the version-independent
// document of older systems is configured the same way.
constexpr CLSID kDomDocument60 = {
    0x88d96a05, 0xf192, 0x11d4, {0xa6, 0x5f, 0x00, 0x40, 0x96, 0x32, 0x51, 0xe5}};
constexpr CLSID kDomDocument = {
    0x2933bf90, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};
constexpr IID kIXMLDOMDocument2 = {
    0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};
constexpr IID kIXMLDOMElement = {
    0x2933bf86, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

// Answers are small; a document that grows past this (in kilobytes) is no answer.
constexpr long kMaxDocumentKilobytes = 16 * 1024;

IXMLDOMNode* NodeOf(void* handle) { return static_cast<IXMLDOMNode*>(handle); }

bool SetProperty(IXMLDOMDocument2* document, const char16_t* name, VARIANT value) {
  Bstr property(name);
  return SUCCEEDED(document->setProperty(property.Get(), value));
}

VARIANT BoolVariant(bool value) {
  VARIANT variant;
  ::VariantInit(&variant);
  variant.vt = VT_BOOL;
  variant.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return variant;
}

VARIANT LongVariant(long value) {
  VARIANT variant;
  ::VariantInit(&variant);
  variant.vt = VT_I4;
  variant.lVal = value;
  return variant;
}

// A DTD is allowed (a DOCTYPE line alone is harmless), but nothing is fetched, validated or
// expanded beyond the document itself; whitespace is kept so texts read as written.
IXMLDOMDocument2* CreateDocument() {
  ComRef<IXMLDOMDocument2> document;
  if (FAILED(::CoCreateInstance(kDomDocument60, nullptr, CLSCTX_INPROC_SERVER, kIXMLDOMDocument2,
                                document.OutVoid())) &&
      FAILED(::CoCreateInstance(kDomDocument, nullptr, CLSCTX_INPROC_SERVER, kIXMLDOMDocument2,
                                document.OutVoid())))
    return nullptr;
  document->put_async(VARIANT_FALSE);
  document->put_validateOnParse(VARIANT_FALSE);
  document->put_resolveExternals(VARIANT_FALSE);
  document->put_preserveWhiteSpace(VARIANT_TRUE);
  SetProperty(document.Get(), u"ProhibitDTD", BoolVariant(false));
  SetProperty(document.Get(), u"MaxXMLSize", LongVariant(kMaxDocumentKilobytes));
  return document.Detach();
}

std::u16string NodeName(IXMLDOMNode* node) {
  Bstr name;
  if (FAILED(node->get_nodeName(name.Out()))) return {};
  return name.Text();
}

bool IsElement(IXMLDOMNode* node) {
  DOMNodeType type = NODE_INVALID;
  return SUCCEEDED(node->get_nodeType(&type)) && type == NODE_ELEMENT;
}

bool IsText(IXMLDOMNode* node) {
  DOMNodeType type = NODE_INVALID;
  return SUCCEEDED(node->get_nodeType(&type)) && (type == NODE_TEXT || type == NODE_CDATA_SECTION);
}

std::u16string NodeValue(IXMLDOMNode* node) {
  VARIANT value;
  ::VariantInit(&value);
  std::u16string text;
  if (SUCCEEDED(node->get_nodeValue(&value)) && value.vt == VT_BSTR && value.bstrVal != nullptr)
    text.assign(reinterpret_cast<const char16_t*>(value.bstrVal), ::SysStringLen(value.bstrVal));
  ::VariantClear(&value);
  return text;
}

// The node's children, each a reference owned here until taken. Children are read from the
// child list: Wine's nodes do not all answer for their next sibling (a document type does not).
class ChildNodes {
 public:
  explicit ChildNodes(IXMLDOMNode* node) {
    ComRef<IXMLDOMNodeList> list;
    long length = 0;
    if (node->get_childNodes(list.Out()) != S_OK || !list || FAILED(list->get_length(&length)))
      return;
    for (long i = 0; i < length; ++i) {
      IXMLDOMNode* child = nullptr;
      if (list->get_item(i, &child) == S_OK && child != nullptr) nodes.push_back(child);
    }
  }
  ~ChildNodes() {
    for (IXMLDOMNode* node : nodes) {
      if (node != nullptr) node->Release();
    }
  }
  ChildNodes(const ChildNodes&) = delete;
  ChildNodes& operator=(const ChildNodes&) = delete;

  size_t Size() const { return nodes.size(); }
  IXMLDOMNode* At(size_t index) const { return nodes[index]; }
  IXMLDOMNode* Take(size_t index) {
    IXMLDOMNode* node = nodes[index];
    nodes[index] = nullptr;
    return node;
  }

 private:
  std::vector<IXMLDOMNode*> nodes;
};

// The attribute node named name, or null (elements and the xml declaration have attributes).
IXMLDOMNode* AttributeNode(IXMLDOMNode* node, std::u16string_view name) {
  ComRef<IXMLDOMNamedNodeMap> attributes;
  if (node->get_attributes(attributes.Out()) != S_OK || !attributes) return nullptr;
  Bstr attributeName(name);
  IXMLDOMNode* attribute = nullptr;
  if (attributes->getNamedItem(attributeName.Get(), &attribute) != S_OK) return nullptr;
  return attribute;
}

bool IsProcessingInstruction(IXMLDOMNode* node) {
  DOMNodeType type = NODE_INVALID;
  return SUCCEEDED(node->get_nodeType(&type)) && type == NODE_PROCESSING_INSTRUCTION;
}

struct PseudoAttribute {
  std::u16string name;
  std::u16string value;
};

// The name='value' and name="value" pairs of an xml declaration's data.
std::vector<PseudoAttribute> ParsePseudoAttributes(std::u16string_view data) {
  std::vector<PseudoAttribute> pairs;
  size_t i = 0;
  auto skipSpace = [&] {
    while (i < data.size() &&
           (data[i] == u' ' || data[i] == u'\t' || data[i] == u'\r' || data[i] == u'\n'))
      ++i;
  };
  while (true) {
    skipSpace();
    size_t nameStart = i;
    while (i < data.size() && data[i] != u'=' && data[i] != u' ' && data[i] != u'\t') ++i;
    std::u16string name(data.substr(nameStart, i - nameStart));
    skipSpace();
    if (name.empty() || i >= data.size() || data[i] != u'=') return pairs;
    ++i;
    skipSpace();
    if (i >= data.size() || (data[i] != u'\'' && data[i] != u'"')) return pairs;
    char16_t quote = data[i++];
    size_t valueEnd = data.find(quote, i);
    if (valueEnd == std::u16string_view::npos) return pairs;
    pairs.push_back({std::move(name), std::u16string(data.substr(i, valueEnd - i))});
    i = valueEnd + 1;
  }
}

std::u16string FormatPseudoAttributes(const std::vector<PseudoAttribute>& pairs) {
  std::u16string data;
  for (const PseudoAttribute& pair : pairs) {
    const char16_t quote = pair.value.find(u'\'') == std::u16string::npos ? u'\'' : u'"';
    if (!data.empty()) data += u' ';
    data += pair.name + u'=' + quote + pair.value + quote;
  }
  return data;
}

bool FindPseudoAttribute(IXMLDOMNode* node, std::u16string_view name, std::u16string* value) {
  if (!IsProcessingInstruction(node)) return false;
  for (const PseudoAttribute& pair : ParsePseudoAttributes(NodeValue(node))) {
    if (pair.name != name) continue;
    if (value != nullptr) *value = pair.value;
    return true;
  }
  return false;
}

// Sets a pseudo-attribute through the declaration's attribute map; where the DOM offers none
// that takes it (Wine's), the declaration is replaced by one with the new data. Returns the node
// that now holds the attribute (a new reference), or null when nothing could be changed.
IXMLDOMNode* SetPseudoAttribute(IXMLDOMNode* node, BSTR name, const VARIANT& text) {
  ComRef<IXMLDOMDocument> owner;
  if (node->get_ownerDocument(owner.Out()) != S_OK || !owner) return nullptr;
  ComRef<IXMLDOMNamedNodeMap> attributes;
  ComRef<IXMLDOMAttribute> attribute;
  ComRef<IXMLDOMNode> replaced;
  if (node->get_attributes(attributes.Out()) == S_OK && attributes &&
      SUCCEEDED(owner->createAttribute(name, attribute.Out())) &&
      SUCCEEDED(attribute->put_value(text)) &&
      SUCCEEDED(attributes->setNamedItem(attribute.Get(), replaced.Out()))) {
    node->AddRef();
    return node;
  }
  if (!IsProcessingInstruction(node)) return nullptr;
  std::vector<PseudoAttribute> pairs = ParsePseudoAttributes(NodeValue(node));
  std::u16string attributeName(reinterpret_cast<const char16_t*>(name), ::SysStringLen(name));
  std::u16string value(reinterpret_cast<const char16_t*>(text.bstrVal),
                       ::SysStringLen(text.bstrVal));
  bool found = false;
  for (PseudoAttribute& pair : pairs) {
    if (pair.name == attributeName) {
      pair.value = value;
      found = true;
    }
  }
  if (!found) pairs.push_back({attributeName, value});
  Bstr target(NodeName(node));
  Bstr data(FormatPseudoAttributes(pairs));
  ComRef<IXMLDOMProcessingInstruction> declaration;
  ComRef<IXMLDOMNode> parent;
  ComRef<IXMLDOMNode> old;
  if (FAILED(owner->createProcessingInstruction(target.Get(), data.Get(), declaration.Out())) ||
      !declaration || node->get_parentNode(parent.Out()) != S_OK || !parent ||
      FAILED(parent->replaceChild(declaration.Get(), node, old.Out())))
    return nullptr;
  IXMLDOMNode* fresh = nullptr;
  if (FAILED(declaration->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(&fresh))))
    return nullptr;
  return fresh;
}

// Depth first over the path's steps, so the first match in document order wins even when an
// earlier element of the right name leads nowhere. Returns a new reference.
IXMLDOMNode* FindPath(IXMLDOMNode* from, const std::vector<std::u16string>& steps, size_t step) {
  ChildNodes children(from);
  for (size_t i = 0; i < children.Size(); ++i) {
    IXMLDOMNode* child = children.At(i);
    if (!IsElement(child) || NodeName(child) != steps[step]) continue;
    if (step + 1 == steps.size()) return children.Take(i);
    IXMLDOMNode* found = FindPath(child, steps, step + 1);
    if (found != nullptr) return found;
  }
  return nullptr;
}

std::vector<std::u16string> SplitSteps(std::u16string_view path) {
  std::vector<std::u16string> steps;
  size_t start = 0;
  while (true) {
    size_t slash = path.find(u'/', start);
    steps.emplace_back(
        path.substr(start, slash == std::u16string_view::npos ? slash : slash - start));
    if (slash == std::u16string_view::npos) return steps;
    start = slash + 1;
  }
}

// What the backend refuses before the parser sees it: control characters (U+0000 among them),
// which are no XML characters, a declaration after white space, and entity declarations, whose
// expansion no answer needs.
bool IsRefusedBeforeParsing(std::u16string_view text) {
  return HoldsControlCharacter(text) || DeclarationAfterWhiteSpace(text) ||
         text.find(u"<!ENTITY") != std::u16string_view::npos;
}

}  // namespace

// The apartment is entered first and left last, after every reference of the tree is released.
struct DomTree {
  ComApartment apartment;
  IXMLDOMDocument2* document = nullptr;
  std::vector<IXMLDOMNode*> nodes;  // every reference handed out as a DomNode

  DomTree() : document(CreateDocument()) {}
  ~DomTree() {
    for (IXMLDOMNode* node : nodes) node->Release();
    if (document != nullptr) document->Release();
  }
  DomTree(const DomTree&) = delete;
  DomTree& operator=(const DomTree&) = delete;
};

std::u16string DomNode::Name() const {
  if (IsNull()) return {};
  return NodeName(NodeOf(handle));
}

std::vector<DomNode> DomNode::Children() const {
  std::vector<DomNode> children;
  if (IsNull()) return children;
  ChildNodes nodes(NodeOf(handle));
  for (size_t i = 0; i < nodes.Size(); ++i) {
    if (!IsElement(nodes.At(i))) continue;
    IXMLDOMNode* child = nodes.Take(i);
    tree->nodes.push_back(child);
    children.push_back(DomNode(tree, child));
  }
  return children;
}

bool DomNode::HasAttribute(std::u16string_view name) const {
  if (IsNull()) return false;
  ComRef<IXMLDOMNode> attribute;
  *attribute.Out() = AttributeNode(NodeOf(handle), name);
  return attribute || FindPseudoAttribute(NodeOf(handle), name, nullptr);
}

bool DomNode::GetAttribute(std::u16string_view name, std::u16string& value) const {
  if (IsNull()) return false;
  ComRef<IXMLDOMNode> attribute;
  *attribute.Out() = AttributeNode(NodeOf(handle), name);
  if (!attribute) return FindPseudoAttribute(NodeOf(handle), name, &value);
  value = NodeValue(attribute.Get());
  return true;
}

void DomNode::SetAttribute(std::u16string_view name, std::u16string_view value) {
  if (IsNull()) return;
  IXMLDOMNode* node = NodeOf(handle);
  Bstr attributeName(name);
  VARIANT text;
  ::VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(value.data()),
                                     static_cast<UINT>(value.size()));
  ComRef<IXMLDOMElement> element;
  if (SUCCEEDED(node->QueryInterface(kIXMLDOMElement, element.OutVoid()))) {
    element->setAttribute(attributeName.Get(), text);
  } else if (IXMLDOMNode* holder = SetPseudoAttribute(node, attributeName.Get(), text)) {
    if (holder == node) {
      holder->Release();
    } else {
      tree->nodes.push_back(holder);
      handle = holder;
    }
  }
  ::VariantClear(&text);
}

// Character data of the node and its descendants in document order, walked without recursion so
// a deeply nested answer cannot exhaust the stack.
std::u16string DomNode::Text() const {
  if (IsNull()) return {};
  IXMLDOMNode* root = NodeOf(handle);
  if (IsText(root)) return NodeValue(root);
  std::u16string text;
  // Each level's child list and the index of the next child to visit in it.
  std::vector<std::pair<std::unique_ptr<ChildNodes>, size_t>> levels;
  levels.emplace_back(std::make_unique<ChildNodes>(root), 0);
  while (!levels.empty()) {
    auto& [children, next] = levels.back();
    if (next == children->Size()) {
      levels.pop_back();
      continue;
    }
    IXMLDOMNode* node = children->At(next++);
    if (IsText(node))
      text += NodeValue(node);
    else if (IsElement(node))
      levels.emplace_back(std::make_unique<ChildNodes>(node), 0);
  }
  return text;
}

// Every load and reset starts a tree of its own, so the nodes of the previous one stay intact.
struct DomDocument::Impl {
  std::shared_ptr<DomTree> tree = std::make_shared<DomTree>();
};

DomDocument::DomDocument() : impl(std::make_unique<Impl>()) {}

DomDocument::~DomDocument() = default;

// The parse error, not loadXML's boolean alone, decides, and a prefix no declaration binds
// (which Wine's parser takes, dropping it from the name) refuses the document too. The text is
// UTF-16 in memory already; a byte order mark in front is no part of the document.
bool DomDocument::Load(std::u16string_view text) {
  impl->tree = std::make_shared<DomTree>();
  IXMLDOMDocument2* document = impl->tree->document;
  if (document == nullptr) return false;
  if (!text.empty() && text.front() == u'\uFEFF') text.remove_prefix(1);
  if (IsRefusedBeforeParsing(text)) return false;
  Bstr source(text);
  if (source.Get() == nullptr) throw std::bad_alloc();
  VARIANT_BOOL loaded = VARIANT_FALSE;
  HRESULT result = document->loadXML(source.Get(), &loaded);
  long errorCode = E_FAIL;
  ComRef<IXMLDOMParseError> parseError;
  if (SUCCEEDED(document->get_parseError(parseError.Out())) && parseError)
    parseError->get_errorCode(&errorCode);
  if (FAILED(result) || loaded != VARIANT_TRUE || errorCode != 0 || HasUnboundPrefix(text)) {
    impl->tree = std::make_shared<DomTree>();
    return false;
  }
  return true;
}

DomNode DomDocument::ResetToDeclaration(std::u16string_view target, std::u16string_view data) {
  impl->tree = std::make_shared<DomTree>();
  IXMLDOMDocument2* document = impl->tree->document;
  if (document == nullptr) return DomNode();
  Bstr piTarget(target);
  Bstr piData(data);
  ComRef<IXMLDOMProcessingInstruction> instruction;
  if (FAILED(
          document->createProcessingInstruction(piTarget.Get(), piData.Get(), instruction.Out())) ||
      !instruction)
    return DomNode();
  IXMLDOMNode* appended = nullptr;
  if (FAILED(document->appendChild(instruction.Get(), &appended)) || appended == nullptr)
    return DomNode();
  impl->tree->nodes.push_back(appended);
  return DomNode(impl->tree, appended);
}

DomNode DomDocument::SelectNode(std::u16string_view path) const {
  IXMLDOMDocument2* document = impl->tree->document;
  if (path.empty() || document == nullptr) return DomNode();
  IXMLDOMNode* found = FindPath(document, SplitSteps(path), 0);
  if (found == nullptr) return DomNode();
  impl->tree->nodes.push_back(found);
  return DomNode(impl->tree, found);
}

}  // namespace onlineupload::platform
