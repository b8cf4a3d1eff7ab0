// current_tokens.h - the sign-in an uploader on today's Dailymotion API holds: the code exchange,
// the refresh, and calls that renew an expired access token once and try again once.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "net/service_call.h"
#include "services/dailymotion/current_api.h"
#include "services/dailymotion/current_sign_in.h"

namespace onlineupload::dailymotion::current {

class TokenKeeper {
 public:
  void SetClient(std::string id, std::string secret);
  const std::string& ClientId() const { return clientId; }

  // True when the service gave an access token for the code.
  bool Exchange(std::string_view code, std::string_view redirectUri);
  // A new access token for the held refresh token (none held: false); a refusal keeps the
  // tokens as they were.
  bool Refresh(std::shared_ptr<platform::HttpCancellation> cancellation = nullptr);
  void SetRefreshToken(std::string token);

  // The call with the held access token; when the service says that token expired, it is
  // renewed once and the call made once more.
  ServiceAnswer Call(std::string_view verb, std::string_view target, const FormText* form,
                     std::shared_ptr<platform::HttpCancellation> cancellation = nullptr);

  // The token endpoint's last answer, for the report of a refused renewal.
  ServiceAnswer LastTokenAnswer() const;
  Tokens Held() const;
  // Seconds the held access token has left by its expires_in; -1 for another token or when the
  // service did not say.
  int32_t SecondsLeft(std::string_view accessToken) const;

 private:
  bool Request(const FormText& form, std::shared_ptr<platform::HttpCancellation> cancellation);
  std::string AccessToken() const;

  std::string clientId;
  std::string clientSecret;
  mutable std::mutex mutex;  // the host may read the tokens while an upload renews them
  Tokens tokens;
  std::chrono::steady_clock::time_point received;
  ServiceAnswer lastTokenAnswer;
};

}  // namespace onlineupload::dailymotion::current
