// current_settings.cpp - what today's Facebook uploader is set with: the Graph version, the Page
// to publish to, the sign-in's permissions and the documented upload limits.
#include "services/facebook/current_settings.h"

#include "platform/environment.h"

namespace onlineupload::facebook {
namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() && text.size() <= 4 &&
         text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

bool IsGraphVersion(std::string_view text) {
  if (!text.starts_with('v')) return false;
  const size_t dot = text.find('.');
  return dot != std::string_view::npos && AllDigits(text.substr(1, dot - 1)) &&
         AllDigits(text.substr(dot + 1));
}

std::optional<std::string> GraphVersion() {
  const std::optional<std::string> value =
      platform::EnvironmentValue("ONLINEUPLOAD_FACEBOOK_GRAPH_VERSION");
  const std::string version = value && !value->empty() ? *value : std::string(kBuiltInGraphVersion);
  if (!IsGraphVersion(version)) return std::nullopt;
  return version;
}

std::string ChosenPageSetting() {
  return platform::EnvironmentValue("ONLINEUPLOAD_FACEBOOK_PAGE").value_or("");
}

}  // namespace onlineupload::facebook
