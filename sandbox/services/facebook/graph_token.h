// graph_token.h - the Graph API's token endpoint and the access-token check of its other calls.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "sandbox/emulated_service.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::facebook {

// The exchange's parameters: the form body of a POST, the query of a GET; otherwise *refusal.
std::optional<FormFields> ExchangeParameters(const Request& request, Response* refusal);
// The single value of a required parameter, or null with a refusal naming it.
const std::string* Required(const FormFields& fields, const std::string& name, Response* refusal);

// The code grant the exchange's client_id, redirect_uri, client_secret and code redeem (used up
// from now on); otherwise *refusal is the Graph API's answer.
std::optional<Grant> RedeemCode(const FormFields& fields, ServiceContext& context,
                                Response* refusal);
// A new access token for the account, application, scope and generation of from.
Grant IssueAccessToken(const Grant& from, ServiceContext& context, std::chrono::seconds lifetime);
// Whole seconds until grant expires.
long SecondsLeft(const Grant& grant, const ServiceContext& context);

// POST /oauth/access_token (form body) or GET with the same query: a code for an access token,
// answered as "access_token=...&expires=..." form text.
Response ExchangeCode(const Request& request, ServiceContext& context);

// The token of a Graph call: the access_token query parameter, an "Authorization: Bearer" (or
// Facebook's older "OAuth") header, or bodyToken, in that order.
std::optional<std::string> CarriedToken(const Request& request, const std::string* bodyToken);

// The account whose access token the request carries (query, Authorization header, or
// bodyToken from the request's body); otherwise *refusal is the Graph API's answer (code 190
// for a bad or expired token). *grant receives the token's grant.
std::optional<Account> AuthenticatedAccount(const Request& request, ServiceContext& context,
                                            Response* refusal,
                                            const std::string* bodyToken = nullptr,
                                            Grant* grant = nullptr);

// Whether a granted scope ("a,b" or "a b") holds permission.
bool ScopeIncludes(const std::string& scope, const std::string& permission);

}  // namespace onlineupload::sandbox::facebook
