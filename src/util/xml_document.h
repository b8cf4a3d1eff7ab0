// xml_document.h - an XML answer loaded for reading: node selection, attribute reads and writes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dom.h"

namespace onlineupload {

// Create, LoadXml, selections and reads, Close. One node's attributes at a time are the current
// attribute set, chosen with SelectAttributes. Statuses: 0 success, 1 nothing to do (no current
// attribute set), E_FAIL, E_INVALIDARG. Paths and names use the thread's code page, narrow
// attribute values (read and set) the system's, so that no thread's locale changes them. A node
// returned by SelectNode is the caller's own reference: it keeps the tree it came from alive, so
// it stays readable and writable, with its old content, after another LoadXml or Close.
class XmlDocument {
 public:
  XmlDocument();
  ~XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Starts a document holding only the declaration <?xml version='1.0' encoding='UTF-16'?>.
  void Create(int32_t* status);
  // 0 when text parsed, E_FAIL otherwise. Clears the current attribute set.
  int32_t LoadXml(std::u16string_view text);
  // The first element reached by the slash-separated names of path, or a null node.
  platform::DomNode SelectNode(std::string_view path);
  // E_FAIL (current set kept) for a null node, else 0.
  int32_t SelectAttributes(platform::DomNode node);
  int32_t ClearAttributes();
  // Copies the value and its terminator when it is shorter than *capacity, always reporting its
  // length through *capacity. A null buffer asks for the length only. A missing attribute gives
  // E_FAIL and capacity 0, a value that does not fit E_INVALIDARG; both empty a given buffer.
  int32_t GetAttribute(std::string_view name, char16_t* buffer, uint32_t* capacity);
  // The same with the value in the system code page and lengths in bytes.
  int32_t GetAttributeNarrow(std::string_view name, char* buffer, uint32_t* capacity);
  // The decimal number at the start of the value (0.0 when there is none).
  int32_t GetAttributeNumber(std::string_view name, double* out);
  // 1 with the node's concatenated text when the node exists, else 0 with out unchanged.
  int32_t GetNodeText(std::string_view path, std::u16string& out);
  // Adds or replaces an attribute in the current set; 1 when there is none.
  int32_t SetAttribute(std::string_view name, std::string_view value);
  void Close();

 private:
  std::unique_ptr<platform::DomDocument> document;
  platform::DomNode currentAttributes;  // the node whose attributes are current; null for none
};

// Reads the decimal number at the start of text as the C library's strtod does (leading white
// space skipped, longest valid prefix, 0.0 without one), independent of the locale.
double ParseLeadingDouble(std::string_view text);

}  // namespace onlineupload
