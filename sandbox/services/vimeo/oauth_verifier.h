// oauth_verifier.h - the checks of every signed Vimeo request: consumer, token, timestamp window,
// signature and single use of each nonce (thread-safe).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sandbox/emulated_service.h"
#include "sandbox/services/vimeo/rfc5849_signature.h"
#include "sandbox/services/vimeo/rsp_answer.h"

namespace onlineupload::sandbox::vimeo {

// The token a kind of request must carry: none (request token), a request token authorised
// for the exchange (access token), or an access token (REST methods).
enum class TokenKind { kNone, kRequestToken, kAccessToken };

// Why a request was refused: the OAuth problem (RFC 5849 servers' "oauth_problem" names) and
// the REST API's error for the same fault.
struct OAuthRefusal {
  std::string problem;
  RestError error{0, ""};
  std::string explanation;
};

struct VerifiedRequest {
  std::vector<OAuthParameter> parameters;  // decoded, in the order collected
  std::optional<Grant> token;              // for kRequestToken and kAccessToken
  // The single value of a parameter outside the OAuth protocol; null when absent.
  const std::string* Find(std::string_view name) const;
  size_t Count(std::string_view name) const;
};

class OAuthVerifier {
 public:
  std::optional<VerifiedRequest> Verify(const Request& request, TokenKind kind,
                                        ServiceContext& context, OAuthRefusal* refusal);

 private:
  // False when consumer, token, timestamp and nonce were seen together before.
  bool UseNonce(const std::string& key, int64_t timestamp, int64_t now);

  std::mutex mutex;
  std::map<int64_t, std::set<std::string>> noncesByTimestamp;
};

}  // namespace onlineupload::sandbox::vimeo
