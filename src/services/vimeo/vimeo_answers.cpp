// vimeo_answers.cpp - what the Vimeo uploader reads from the service's answers: token parameters
// of form text and addresses, and the quota, ticket and video id of REST answers.
#include "services/vimeo/vimeo_answers.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "util/xml_document.h"

namespace onlineupload::vimeo {
namespace {

// Extracts single values from the service's answers. Form text and addresses are searched as plain
// strings, while REST answers are parsed as XML through AnswerDocument, where Select has to
// succeed before an attribute is read. A missing value comes back as nullopt, which lets the
// uploader keep what it already holds.
constexpr uint32_t kAttributeCapacity = 4096;

// One parse of a REST answer; every exit closes the document.
class AnswerDocument {
 public:
  // A failed creation or parse is only remembered in loaded. Select then returns false, so the
  // parse functions need no error path of their own.
  explicit AnswerDocument(std::u16string_view answer) {
    int32_t status = 0;
    document.Create(&status);
    loaded = status >= 0 && document.LoadXml(answer) == 0;
  }
  ~AnswerDocument() { document.Close(); }

  // Makes the node at path the current attribute set; false when it is absent.
  bool Select(std::string_view path) {
    return loaded && document.SelectAttributes(document.SelectNode(path)) == 0;
  }
  // Reads from the node chosen by the last Select. The result ends at the first zero character in
  // the buffer.
  std::optional<std::u16string> Attribute(std::string_view name) {
    std::vector<char16_t> buffer(kAttributeCapacity);
    uint32_t capacity = kAttributeCapacity;
    if (document.GetAttribute(name, buffer.data(), &capacity) != 0) return std::nullopt;
    return std::u16string(buffer.data());
  }
  std::optional<std::string> NarrowAttribute(std::string_view name) {
    std::vector<char> buffer(kAttributeCapacity);
    uint32_t capacity = kAttributeCapacity;
    if (document.GetAttributeNarrow(name, buffer.data(), &capacity) != 0) return std::nullopt;
    return std::string(buffer.data());
  }
  void ClearAttributes() { document.ClearAttributes(); }

 private:
  XmlDocument document;
  bool loaded = false;
};

bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}  // namespace

// The key includes its "=", so "oauth_token=" does not match inside "oauth_token_secret=". From
// "oauth_token=ab&oauth_token_secret=cd" it yields "ab". The value is returned as it stands,
// without percent-decoding, and an empty value is an empty string, not nullopt.
std::optional<std::string> FindFormValue(std::string_view text, std::string_view key) {
  const size_t found = text.find(key);
  if (found == std::string_view::npos) return std::nullopt;
  const size_t start = found + key.size();
  const size_t end = text.find('&', start);
  return std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
}

std::optional<std::string> FindTrailingValue(std::string_view text, std::string_view key) {
  const size_t found = text.find(key);
  if (found == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(found + key.size()));
}

int32_t ParseClampedInt32(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int64_t value = 0;
  // 2147483648, the magnitude of the lowest int32_t and one more than the highest. Clamping to it
  // after each digit keeps value * 10 + 9 far inside int64_t however many digits follow.
  // "-2147483648" therefore comes out exactly, while "3000000000" stops at the limit and is
  // returned as 2147483647.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = std::min<int64_t>(value * 10 + (text[i] - u'0'), kLimit);
  }
  if (negative) return static_cast<int32_t>(-value);
  return static_cast<int32_t>(std::min<int64_t>(value, kLimit - 1));
}

std::optional<double> ParseQuotaAnswer(std::u16string_view answer) {
  AnswerDocument document(answer);
  // The id is only tested for presence. It has to be read before the next Select, which replaces
  // the current attribute set.
  if (!document.Select("rsp/user") || !document.Attribute("id")) return std::nullopt;
  if (!document.Select("rsp/user/upload_space")) return std::nullopt;
  const std::optional<std::u16string> free = document.Attribute("free");
  document.ClearAttributes();
  if (!free) return std::nullopt;
  return static_cast<double>(ParseClampedInt32(*free));
}

// A ticket without an endpoint is still returned, with an empty one; without an id it is useless,
// because both the transfer and the completion call name it.
std::optional<UploadTicket> ParseTicketAnswer(std::u16string_view answer) {
  AnswerDocument document(answer);
  if (!document.Select("rsp/ticket")) return std::nullopt;
  const std::optional<std::string> endpoint = document.NarrowAttribute("endpoint");
  std::optional<std::string> id = document.NarrowAttribute("id");
  if (!id) return std::nullopt;
  return UploadTicket{endpoint.value_or(""), std::move(*id)};
}

// The completion answer uses the same rsp/ticket element as the ticket answer, with the video's id
// in another attribute.
std::optional<std::string> ParseVideoIdAnswer(std::u16string_view answer) {
  AnswerDocument document(answer);
  if (!document.Select("rsp/ticket")) return std::nullopt;
  return document.NarrowAttribute("video_id");
}

}  // namespace onlineupload::vimeo
