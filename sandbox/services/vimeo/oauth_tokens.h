// oauth_tokens.h - the OAuth 1.0a token endpoints: /oauth/request_token and /oauth/access_token,
// answered as form text, refusals as 401 with an oauth_problem.
#pragma once

#include "sandbox/emulated_service.h"
#include "sandbox/services/vimeo/oauth_verifier.h"

namespace onlineupload::sandbox::vimeo {

// A signed request with oauth_callback ("oob" or an absolute address): a new request token
// and its secret.
Response IssueRequestToken(const Request& request, ServiceContext& context,
                           OAuthVerifier& verifier);

// A request signed with an authorised request token and its verifier: an access token and its
// secret for the account that allowed it; the request token and the verifier are used up.
Response IssueAccessToken(const Request& request, ServiceContext& context, OAuthVerifier& verifier);

}  // namespace onlineupload::sandbox::vimeo
