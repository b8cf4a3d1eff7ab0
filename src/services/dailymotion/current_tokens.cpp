// current_tokens.cpp - the sign-in an uploader on today's Dailymotion API holds: the code
// exchange, the refresh, and calls that renew an expired access token once and try again once.
#include "services/dailymotion/current_tokens.h"

#include <algorithm>

namespace onlineupload::dailymotion::current {

void TokenKeeper::SetClient(std::string id, std::string secret) {
  clientId = std::move(id);
  clientSecret = std::move(secret);
}

bool TokenKeeper::Exchange(std::string_view code, std::string_view redirectUri) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    tokens = Tokens{};
  }
  FormText form;
  form.Add("grant_type", std::string_view("authorization_code"))
      .Add("client_id", clientId)
      .Add("client_secret", clientSecret)
      .Add("redirect_uri", redirectUri)
      .Add("code", code);
  return Request(form, nullptr);
}

bool TokenKeeper::Refresh(std::shared_ptr<platform::HttpCancellation> cancellation) {
  const std::string refreshToken = Held().refreshToken;
  if (refreshToken.empty()) return false;
  FormText form;
  form.Add("grant_type", std::string_view("refresh_token"))
      .Add("client_id", clientId)
      .Add("client_secret", clientSecret)
      .Add("refresh_token", refreshToken);
  return Request(form, std::move(cancellation));
}

void TokenKeeper::SetRefreshToken(std::string token) {
  std::lock_guard<std::mutex> lock(mutex);
  tokens = Tokens{};
  tokens.refreshToken = std::move(token);
}

bool TokenKeeper::Request(const FormText& form,
                          std::shared_ptr<platform::HttpCancellation> cancellation) {
  const ServiceAnswer answer = CallTokenEndpoint(form, std::move(cancellation));
  std::lock_guard<std::mutex> lock(mutex);
  lastTokenAnswer = answer;
  std::optional<Tokens> given = ReadTokenAnswer(answer, tokens.refreshToken);
  if (!given) return false;
  tokens = std::move(*given);
  received = std::chrono::steady_clock::now();
  return true;
}

ServiceAnswer TokenKeeper::Call(std::string_view verb, std::string_view target,
                                const FormText* form,
                                std::shared_ptr<platform::HttpCancellation> cancellation) {
  ServiceAnswer answer = CallWithToken(verb, target, AccessToken(), form, cancellation);
  if (TokenExpired(answer) && Refresh(cancellation))
    answer = CallWithToken(verb, target, AccessToken(), form, cancellation);
  return answer;
}

ServiceAnswer TokenKeeper::LastTokenAnswer() const {
  std::lock_guard<std::mutex> lock(mutex);
  return lastTokenAnswer;
}

Tokens TokenKeeper::Held() const {
  std::lock_guard<std::mutex> lock(mutex);
  return tokens;
}

std::string TokenKeeper::AccessToken() const { return Held().accessToken; }

int32_t TokenKeeper::SecondsLeft(std::string_view accessToken) const {
  std::lock_guard<std::mutex> lock(mutex);
  if (tokens.accessToken.empty() || accessToken != tokens.accessToken || tokens.expiresIn < 0)
    return -1;
  const auto passed =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - received)
          .count();
  return static_cast<int32_t>(std::clamp<int64_t>(tokens.expiresIn - passed, 0, INT32_MAX));
}

}  // namespace onlineupload::dailymotion::current
