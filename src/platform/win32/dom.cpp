// dom.cpp - DomDocument and DomNode over the MSXML DOM document, created through COM. Paths are
// walked here, child element by child element, by each element's name as written (prefix
// included), so no selection language and no namespace registration is involved.
#include "platform/dom.h"

#include <msxml2.h>

#include <new>
#include <string>
#include <vector>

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
  return SUCCEEDED(node->get_nodeType(&type)) &&
         (type == NODE_TEXT || type == NODE_CDATA_SECTION);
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

IXMLDOMNode* FirstChild(IXMLDOMNode* node) {
  IXMLDOMNode* child = nullptr;
  return node->get_firstChild(&child) == S_OK ? child : nullptr;
}

IXMLDOMNode* NextSibling(IXMLDOMNode* node) {
  IXMLDOMNode* sibling = nullptr;
  return node->get_nextSibling(&sibling) == S_OK ? sibling : nullptr;
}

// The attribute node named name, or null (elements and the xml declaration have attributes).
IXMLDOMNode* AttributeNode(IXMLDOMNode* node, std::u16string_view name) {
  ComRef<IXMLDOMNamedNodeMap> attributes;
  if (node->get_attributes(attributes.Out()) != S_OK || !attributes) return nullptr;
  Bstr attributeName(name);
  IXMLDOMNode* attribute = nullptr;
  if (attributes->getNamedItem(attributeName.Get(), &attribute) != S_OK) return nullptr;
  return attribute;
}

// Depth first over the path's steps, so the first match in document order wins even when an
// earlier element of the right name leads nowhere. Returns a new reference.
IXMLDOMNode* FindPath(IXMLDOMNode* from, const std::vector<std::u16string>& steps, size_t step) {
  IXMLDOMNode* child = FirstChild(from);
  while (child != nullptr) {
    if (IsElement(child) && NodeName(child) == steps[step]) {
      if (step + 1 == steps.size()) return child;
      IXMLDOMNode* found = FindPath(child, steps, step + 1);
      if (found != nullptr) {
        child->Release();
        return found;
      }
    }
    IXMLDOMNode* next = NextSibling(child);
    child->Release();
    child = next;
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

// What the backend refuses before the parser sees it: U+0000, which is no XML character, and
// entity declarations, whose expansion no answer needs.
bool IsRefusedBeforeParsing(std::u16string_view text) {
  return text.find(u'\0') != std::u16string_view::npos ||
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
  IXMLDOMNode* child = FirstChild(NodeOf(handle));
  while (child != nullptr) {
    IXMLDOMNode* next = NextSibling(child);
    if (IsElement(child)) {
      tree->nodes.push_back(child);
      children.push_back(DomNode(tree, child));
    } else {
      child->Release();
    }
    child = next;
  }
  return children;
}

bool DomNode::HasAttribute(std::u16string_view name) const {
  if (IsNull()) return false;
  ComRef<IXMLDOMNode> attribute;
  *attribute.Out() = AttributeNode(NodeOf(handle), name);
  return static_cast<bool>(attribute);
}

bool DomNode::GetAttribute(std::u16string_view name, std::u16string& value) const {
  if (IsNull()) return false;
  ComRef<IXMLDOMNode> attribute;
  *attribute.Out() = AttributeNode(NodeOf(handle), name);
  if (!attribute) return false;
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
  } else {
    // The xml declaration keeps its pseudo-attributes in a map of attribute nodes.
    ComRef<IXMLDOMDocument> owner;
    ComRef<IXMLDOMNamedNodeMap> attributes;
    ComRef<IXMLDOMAttribute> attribute;
    ComRef<IXMLDOMNode> replaced;
    if (node->get_ownerDocument(owner.Out()) == S_OK && owner &&
        node->get_attributes(attributes.Out()) == S_OK && attributes &&
        SUCCEEDED(owner->createAttribute(attributeName.Get(), attribute.Out())) &&
        SUCCEEDED(attribute->put_value(text)))
      attributes->setNamedItem(attribute.Get(), replaced.Out());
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
  std::vector<IXMLDOMNode*> pending;  // each a reference owned here
  if (IXMLDOMNode* first = FirstChild(root)) pending.push_back(first);
  while (!pending.empty()) {
    IXMLDOMNode* node = pending.back();
    pending.pop_back();
    if (IsText(node)) text += NodeValue(node);
    if (IXMLDOMNode* next = NextSibling(node)) pending.push_back(next);
    if (IXMLDOMNode* child = FirstChild(node)) pending.push_back(child);
    node->Release();
  }
  return text;
}

// Every load and reset starts a tree of its own, so the nodes of the previous one stay intact.
struct DomDocument::Impl {
  std::shared_ptr<DomTree> tree = std::make_shared<DomTree>();
};

DomDocument::DomDocument() : impl(std::make_unique<Impl>()) {}

DomDocument::~DomDocument() = default;

// The parse error, not loadXML's boolean alone, decides. The text is UTF-16 in memory already; a
// byte order mark in front is no part of the document.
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
  if (FAILED(result) || loaded != VARIANT_TRUE || errorCode != 0) {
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
  if (FAILED(document->createProcessingInstruction(piTarget.Get(), piData.Get(),
                                                   instruction.Out())) ||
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
