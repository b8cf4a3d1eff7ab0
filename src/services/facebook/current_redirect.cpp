// current_redirect.cpp - the parameters of the login-success address the sign-in dialog ends on.
#include "services/facebook/current_redirect.h"

#include "util/url_encoding.h"

namespace onlineupload::facebook {
namespace {

constexpr std::string_view kLoginSuccess = "https://www.facebook.com/connect/login_success.html";

std::string Decoded(std::string_view text) {
  std::string plus(text);
  for (char& c : plus)
    if (c == '+') c = ' ';
  return PercentDecodeBytes(plus);
}

}  // namespace

std::optional<std::map<std::string, std::string>> LoginSuccessParameters(std::string_view address) {
  if (!address.starts_with(kLoginSuccess)) return std::nullopt;
  std::string_view rest = address.substr(kLoginSuccess.size());
  if (!rest.empty() && rest.front() != '?' && rest.front() != '#') return std::nullopt;
  std::map<std::string, std::string> parameters;
  if (!rest.starts_with('?')) return parameters;
  rest = rest.substr(1, rest.find('#') == std::string_view::npos ? rest.npos : rest.find('#') - 1);
  while (!rest.empty()) {
    const std::string_view field = rest.substr(0, rest.find('&'));
    rest = field.size() < rest.size() ? rest.substr(field.size() + 1) : std::string_view();
    const size_t equals = field.find('=');
    const std::string name = Decoded(field.substr(0, equals));
    const std::string value =
        equals == std::string_view::npos ? "" : Decoded(field.substr(equals + 1));
    parameters.emplace(name, value);
  }
  return parameters;
}

}  // namespace onlineupload::facebook
