// url_cracker.cpp - splits an address into its components without decoding anything.
#include "net/url_cracker.h"

namespace onlineupload {
namespace {

bool IsSchemeChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'+' || c == u'-' || c == u'.';
}

uint32_t DefaultPort(std::u16string_view scheme) {
  if (scheme == u"http") return 80;
  if (scheme == u"https") return 443;
  return 0;
}

bool ParsePort(std::u16string_view digits, uint32_t& port) {
  if (digits.empty() || digits.size() > 5) return false;
  uint32_t value = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  if (value > 65535) return false;
  port = value;
  return true;
}

bool SplitAuthority(std::u16string_view authority, CrackedUrl& url) {
  size_t at = authority.rfind(u'@');
  if (at != std::u16string_view::npos) {
    std::u16string_view userInfo = authority.substr(0, at);
    size_t colon = userInfo.find(u':');
    url.userName = userInfo.substr(0, colon);
    if (colon != std::u16string_view::npos) url.password = userInfo.substr(colon + 1);
    authority.remove_prefix(at + 1);
  }
  size_t colon = authority.rfind(u':');
  if (colon != std::u16string_view::npos && authority.find(u']', colon) == std::u16string_view::npos) {
    if (colon + 1 < authority.size() && !ParsePort(authority.substr(colon + 1), url.port)) return false;
    authority = authority.substr(0, colon);
  }
  url.hostName = authority;
  return true;
}

bool ComponentsFit(const CrackedUrl& url) {
  for (const std::u16string* part : {&url.scheme, &url.userName, &url.password, &url.hostName,
                                     &url.urlPath, &url.extraInfo}) {
    if (part->size() > kMaxUrlComponent) return false;
  }
  return true;
}

}  // namespace

std::optional<CrackedUrl> CrackUrl(std::u16string_view url) {
  size_t colon = url.find(u':');
  if (colon == 0 || colon == std::u16string_view::npos) return std::nullopt;
  CrackedUrl cracked;
  cracked.scheme = url.substr(0, colon);
  for (char16_t c : cracked.scheme) {
    if (!IsSchemeChar(c)) return std::nullopt;
  }
  std::u16string_view rest = url.substr(colon + 1);
  if (rest.substr(0, 2) != u"//") return std::nullopt;
  rest.remove_prefix(2);

  size_t authorityEnd = rest.find_first_of(u"/?#");
  std::u16string_view authority = rest.substr(0, authorityEnd);
  cracked.port = DefaultPort(cracked.scheme);
  if (!SplitAuthority(authority, cracked) || cracked.hostName.empty()) return std::nullopt;

  if (authorityEnd != std::u16string_view::npos) {
    std::u16string_view tail = rest.substr(authorityEnd);
    size_t extra = tail.find_first_of(u"?#");
    cracked.urlPath = tail.substr(0, extra);
    if (extra != std::u16string_view::npos) cracked.extraInfo = tail.substr(extra);
  }
  if (!ComponentsFit(cracked)) return std::nullopt;
  return cracked;
}

}  // namespace onlineupload
