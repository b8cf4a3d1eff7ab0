// privacy_choice.cpp - the host's privacy text read by the common words, then by each service.
#include "core/privacy_choice.h"

namespace onlineupload {
namespace {

bool EqualsIgnoringAsciiCase(std::u16string_view text, std::u16string_view lowerWord) {
  if (text.size() != lowerWord.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != lowerWord[i]) return false;
  }
  return true;
}

}  // namespace

bool ReadCommonPrivacyWord(std::u16string_view text, VideoPrivacy& privacy) {
  if (EqualsIgnoringAsciiCase(text, u"public"))
    privacy = VideoPrivacy::Public;
  else if (EqualsIgnoringAsciiCase(text, u"unlisted"))
    privacy = VideoPrivacy::Unlisted;
  else if (EqualsIgnoringAsciiCase(text, u"private"))
    privacy = VideoPrivacy::Private;
  else
    return false;
  return true;
}

VideoPrivacy YouTubePrivacy(std::u16string_view text) {
  VideoPrivacy privacy;
  if (ReadCommonPrivacyWord(text, privacy)) return privacy;
  if (text == u"true") return VideoPrivacy::Private;
  if (text == u"unlisted") return VideoPrivacy::Unlisted;
  return VideoPrivacy::Public;
}

VideoPrivacy VimeoPrivacy(std::u16string_view text) {
  VideoPrivacy privacy;
  if (ReadCommonPrivacyWord(text, privacy)) return privacy;
  return text == u"false" ? VideoPrivacy::Public : VideoPrivacy::Private;
}

VideoPrivacy DailymotionPrivacy(std::u16string_view text) {
  VideoPrivacy privacy;
  if (ReadCommonPrivacyWord(text, privacy)) return privacy;
  return text == u"true" ? VideoPrivacy::Private : VideoPrivacy::Public;
}

}  // namespace onlineupload
