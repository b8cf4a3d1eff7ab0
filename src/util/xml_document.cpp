// xml_document.cpp - an XML answer loaded for reading: node selection, attribute reads and writes.
#include "util/xml_document.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "base/status.h"
#include "platform/codepage.h"
#include "util/text.h"

namespace onlineupload {
namespace {

constexpr uint32_t kNumberBufferSize = 256;

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// std::from_chars leaves the value alone when the text is out of range; strtod answers
// HUGE_VAL for an overflow and 0 for an underflow.
double OutOfRangeValue(std::string_view number) {
  bool negative = !number.empty() && number[0] == '-';
  size_t exponent = number.find_first_of("eE");
  bool underflow = exponent != std::string_view::npos && exponent + 1 < number.size() &&
                   number[exponent + 1] == '-';
  double magnitude = underflow ? 0.0 : HUGE_VAL;
  return negative ? -magnitude : magnitude;
}

// Shared by GetAttribute and GetAttributeNarrow: the capacity protocol over one value.
template <typename Char>
int32_t CopyWithCapacity(const std::basic_string<Char>& value, Char* buffer, uint32_t* capacity) {
  uint32_t length = static_cast<uint32_t>(value.size());
  if (buffer == nullptr) {
    *capacity = length;
    return kStatusOk;
  }
  if (length >= *capacity) {
    buffer[0] = Char(0);
    *capacity = length;
    return kStatusInvalidArg;
  }
  std::memcpy(buffer, value.c_str(), (value.size() + 1) * sizeof(Char));
  *capacity = length;
  return kStatusOk;
}

}  // namespace

double ParseLeadingDouble(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  std::string_view number = text.substr(i);
  // from_chars takes a leading '-' but not a '+'.
  bool plus = !number.empty() && number[0] == '+';
  std::string_view unsigned_part = plus ? number.substr(1) : number;
  if (plus && !unsigned_part.empty() && unsigned_part[0] == '-') return 0.0;
  double value = 0.0;
  std::from_chars_result result =
      std::from_chars(unsigned_part.data(), unsigned_part.data() + unsigned_part.size(), value,
                      std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) return OutOfRangeValue(number);
  if (result.ec != std::errc()) return 0.0;
  return value;
}

XmlDocument::XmlDocument() = default;

XmlDocument::~XmlDocument() = default;

void XmlDocument::Create(int32_t* status) {
  document.reset();
  currentAttributes = platform::DomNode();
  document = std::make_unique<platform::DomDocument>();
  platform::DomNode declaration = document->ResetToDeclaration(u"xml", u"version='1.0'");
  if (declaration.IsNull()) {
    if (status != nullptr) *status = kStatusFail;
    return;
  }
  if (status != nullptr) *status = kStatusOk;
  SelectAttributes(declaration);
  SetAttribute("encoding", "UTF-16");
  ClearAttributes();
}

// Loading replaces every node, so the current attribute set goes with them.
int32_t XmlDocument::LoadXml(std::u16string_view text) {
  currentAttributes = platform::DomNode();
  if (!document) return kStatusFail;
  return document->Load(text) ? kStatusOk : kStatusFail;
}

platform::DomNode XmlDocument::SelectNode(std::string_view path) {
  if (!document) return platform::DomNode();
  return document->SelectNode(ToWide(path));
}

int32_t XmlDocument::SelectAttributes(platform::DomNode node) {
  if (node.IsNull()) return kStatusFail;
  currentAttributes = node;
  return kStatusOk;
}

int32_t XmlDocument::ClearAttributes() {
  currentAttributes = platform::DomNode();
  return kStatusOk;
}

int32_t XmlDocument::GetAttribute(std::string_view name, char16_t* buffer, uint32_t* capacity) {
  if (currentAttributes.IsNull()) return kStatusNothingToDo;
  if (capacity == nullptr) return kStatusInvalidArg;
  std::u16string value;
  if (!currentAttributes.GetAttribute(ToWide(name), value)) {
    if (buffer != nullptr) buffer[0] = u'\0';
    *capacity = 0;
    return kStatusFail;
  }
  return CopyWithCapacity(value, buffer, capacity);
}

int32_t XmlDocument::GetAttributeNarrow(std::string_view name, char* buffer, uint32_t* capacity) {
  if (currentAttributes.IsNull()) return kStatusNothingToDo;
  if (capacity == nullptr) return kStatusInvalidArg;
  std::u16string value;
  if (!currentAttributes.GetAttribute(ToWide(name), value)) {
    if (buffer != nullptr) buffer[0] = '\0';
    *capacity = 0;
    return kStatusFail;
  }
  return CopyWithCapacity(platform::ConvertWideToSystemNarrow(value), buffer, capacity);
}

int32_t XmlDocument::GetAttributeNumber(std::string_view name, double* out) {
  if (out == nullptr) return kStatusInvalidArg;
  char text[kNumberBufferSize] = {};
  uint32_t capacity = kNumberBufferSize;
  int32_t status = GetAttributeNarrow(name, text, &capacity);
  if (status < 0) {
    *out = 0.0;
    return status;
  }
  // Without a current attribute set nothing was read, and there is no number.
  *out = status == kStatusOk ? ParseLeadingDouble(text) : 0.0;
  return status;
}

int32_t XmlDocument::GetNodeText(std::string_view path, std::u16string& out) {
  platform::DomNode node = SelectNode(path);
  if (node.IsNull()) return 0;
  out = node.Text();
  return 1;
}

int32_t XmlDocument::SetAttribute(std::string_view name, std::string_view value) {
  if (currentAttributes.IsNull()) return kStatusNothingToDo;
  if (name.empty()) return kStatusFail;  // no attribute can have an empty name
  currentAttributes.SetAttribute(ToWide(name), platform::ConvertSystemNarrowToWide(value));
  return kStatusOk;
}

void XmlDocument::Close() {
  ClearAttributes();
  document.reset();
}

}  // namespace onlineupload
