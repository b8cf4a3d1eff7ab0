// xml_document_fuzzer.cpp - XmlDocument over arbitrary answers: a refused text leaves nothing to
// select; in a loaded one every element path selects its first element, and every attribute of
// it reads back through the capacity protocol (length query, exact fit, one short) in wide,
// narrow and numeric form; a set attribute reads back. Input: UTF-8 text of the answer.
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <pugixml.hpp>
#include <set>

#include "fuzz_input.h"
#include "platform/codepage.h"
#include "util/xml_document.h"

using namespace onlineupload;
using onlineupload::fuzz::Check;

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kEFail = static_cast<int32_t>(0x80004005u);
constexpr int32_t kEInvalidArg = static_cast<int32_t>(0x80070057u);
constexpr size_t kMostPathsChecked = 64;

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The wide read: a length query, then a buffer of exactly length + 1, then one of length.
std::u16string ReadWide(XmlDocument& document, const std::string& name) {
  uint32_t capacity = 12345;
  Check(document.GetAttribute(name, nullptr, &capacity) == kOk, "a length query succeeds");
  uint32_t length = capacity;
  auto exact = std::make_unique<char16_t[]>(length + 1);
  capacity = length + 1;
  Check(document.GetAttribute(name, exact.get(), &capacity) == kOk, "an exact fit is copied");
  Check(capacity == length && exact[length] == u'\0', "the copy is terminated at its length");
  if (length > 0) {
    auto shorter = std::make_unique<char16_t[]>(length);
    shorter[0] = u'x';
    capacity = length;
    Check(document.GetAttribute(name, shorter.get(), &capacity) == kEInvalidArg,
          "a value as long as the capacity is refused");
    Check(capacity == length && shorter[0] == u'\0', "a refused read empties and reports length");
  }
  return std::u16string(exact.get(), length);
}

std::string ReadNarrow(XmlDocument& document, const std::string& name) {
  uint32_t capacity = 0;
  Check(document.GetAttributeNarrow(name, nullptr, &capacity) == kOk, "a narrow query succeeds");
  uint32_t length = capacity;
  auto exact = std::make_unique<char[]>(length + 1);
  capacity = length + 1;
  Check(document.GetAttributeNarrow(name, exact.get(), &capacity) == kOk, "a narrow fit is copied");
  Check(capacity == length && exact[length] == '\0', "the narrow copy is terminated");
  return std::string(exact.get(), length);
}

void CheckNumber(XmlDocument& document, const std::string& name, const std::string& narrow) {
  double number = -1.0;
  int32_t status = document.GetAttributeNumber(name, &number);
  if (narrow.size() >= 256) {
    Check(status == kEInvalidArg && number == 0.0, "a number longer than its buffer reads 0");
    return;
  }
  Check(status == kOk, "a number reads");
  if (narrow.find_first_of("xX") != std::string::npos) return;  // strtod also reads hex
  double expected = std::strtod(narrow.c_str(), nullptr);
  Check((std::isnan(expected) && std::isnan(number)) || expected == number,
        "a number reads as strtod reads it");
}

void CheckAttributes(XmlDocument& document, pugi::xml_node node) {
  for (pugi::xml_attribute attribute : node.attributes()) {
    std::string name = attribute.name();
    if (!IsAscii(name)) continue;  // names pass the thread's code page, here ASCII only
    std::u16string value = platform::ConvertUtf8ToWide(attribute.value());
    Check(ReadWide(document, name) == value, "the wide value is the attribute's");
    std::string narrow = ReadNarrow(document, name);
    Check(narrow == platform::ConvertWideToSystemNarrow(value), "the narrow value is converted");
    CheckNumber(document, name, narrow);
  }
  uint32_t capacity = 7;
  char16_t buffer[2] = {u'x', u'x'};
  if (!node.attribute("no-such-attribute")) {
    Check(document.GetAttribute("no-such-attribute", buffer, &capacity) == kEFail &&
              capacity == 0 && buffer[0] == u'\0',
          "a missing attribute fails, empties and reports 0");
  }
}

// Visits elements in document order; the first one on each path is what the path selects.
void CheckPaths(XmlDocument& document, pugi::xml_node parent, const std::string& prefix,
                std::set<std::string>& seen) {
  for (pugi::xml_node child : parent.children()) {
    if (child.type() != pugi::node_element || seen.size() >= kMostPathsChecked) continue;
    std::string path = prefix.empty() ? child.name() : prefix + "/" + child.name();
    if (!IsAscii(path)) continue;
    if (seen.insert(path).second) {
      platform::DomNode node = document.SelectNode(path);
      Check(!node.IsNull(), "an element's path selects a node");
      Check(node.Name() == platform::ConvertUtf8ToWide(child.name()), "the node has the last name");
      Check(document.SelectAttributes(node) == kOk, "a selected node's attributes become current");
      CheckAttributes(document, child);
      std::u16string text = u"\x01";
      Check(document.GetNodeText(path, text) == 1, "an element's path has text");
    }
    CheckPaths(document, child, path, seen);
  }
}

void CheckSetAttribute(XmlDocument& document, pugi::xml_node root) {
  if (!IsAscii(root.name())) return;
  Check(document.SelectAttributes(document.SelectNode(root.name())) == kOk, "the root selects");
  std::string value = root.child_value();
  if (!IsAscii(value) || value.find('\0') != std::string::npos) value = "v";
  Check(document.SetAttribute("fuzz-set", value) == kOk, "an attribute is set");
  Check(ReadNarrow(document, "fuzz-set") == value, "a set attribute reads back");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_ALL, "C");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text = platform::ConvertUtf8ToWide(fuzz::AsText(data, size));
  XmlDocument document;
  int32_t status = -1;
  document.Create(&status);
  Check(status == kOk, "a document is created");
  if (document.LoadXml(text) != kOk) {
    Check(document.SelectNode("rsp").IsNull() && document.SelectNode("entry/id").IsNull(),
          "a refused text leaves nothing to select");
    document.Close();
    return 0;
  }
  // The loaded tree as pugixml reads the same text, walked for paths and attribute names.
  pugi::xml_document tree;
  tree.load_buffer(text.data(), text.size() * sizeof(char16_t),
                   pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf16);
  std::set<std::string> seen;
  CheckPaths(document, tree, "", seen);
  if (pugi::xml_node root = tree.document_element()) CheckSetAttribute(document, root);
  document.Close();
  return 0;
}
