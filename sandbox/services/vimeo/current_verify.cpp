// current_verify.cpp - a bearer token checked (GET /oauth/verify) and revoked (DELETE /tokens).
#include "sandbox/services/vimeo/current_verify.h"

#include "sandbox/services/vimeo/current_answers.h"
#include "sandbox/services/vimeo/current_bearer.h"
#include "sandbox/services/vimeo/current_token.h"

namespace onlineupload::sandbox::vimeo {

Response VerifyToken(const Request& request, ServiceContext& context) {
  Response refusal;
  const auto caller = BearerCallerOf(request, "GET", context, &refusal);
  if (!caller) return refusal;
  return TokenAnswer(caller->token, caller->account, context);
}

Response RevokeToken(const Request& request, ServiceContext& context) {
  Response refusal;
  const auto caller = BearerCallerOf(request, "DELETE", context, &refusal);
  if (!caller) return refusal;
  context.store.Revoke(caller->token.value);
  Response done;
  done.status = 204;
  return done;
}

}  // namespace onlineupload::sandbox::vimeo
