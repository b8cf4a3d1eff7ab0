// google_token.cpp - Google's token endpoint (code exchange and refresh) and its token information
// endpoint.
#include "sandbox/services/youtube/google_token.h"

#include "sandbox/hostile_answers.h"
#include "sandbox/responses.h"
#include "sandbox/server/text_case.h"
#include "sandbox/services/youtube/google_json.h"
#include "sandbox/services/youtube/google_values.h"
#include "sandbox/services/youtube/youtube_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::youtube {
namespace {

// Codes and refresh tokens are turned into access tokens here, and access tokens can be described
// to whoever presents them. TokenEndpoint checks the form body, then the client, then the grant
// type, and hands over to ExchangeCode or Refresh. Both end in NewAccessToken, which stores a
// grant derived from the one presented, and AccessTokenMembers, which lays out the answer. The
// grant store in the context is the state they share: what one request issues, a later one looks
// up.
struct Client {
  std::string id;
  std::string secret;
};

// Each character adds six bits, and a byte is taken off the top as soon as eight are waiting.
// "TWE=" has the values 19, 22 and 4: after two characters 1238 >> 4 gives 77, "M"; after the
// third the low byte of 79236 >> 2 is 97, "a"; "=" ends the loop and the two leftover bits are
// dropped. Bits shifted out of the 32-bit buffer have already been written, so long input does no
// harm.
std::string DecodeBase64(std::string_view text) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string decoded;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const size_t value = kAlphabet.find(c);
    if (value == std::string_view::npos) break;  // "=" padding or the end
    bits = (bits << 6) | static_cast<uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      decoded += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return decoded;
}

// The client of a token request: HTTP Basic (RFC 6749 2.3.1, form-encoded parts) or the body.
std::optional<Client> ClientOf(const Request& request, const FormFields& fields) {
  const std::string* authorization = request.Find("Authorization");
  // A Basic header takes precedence over the body. If it cannot be decoded the client counts as
  // absent; the body fields are not tried instead.
  if (authorization != nullptr && ToLowerAscii(authorization->substr(0, 6)) == "basic ") {
    const std::string pair = DecodeBase64(authorization->substr(6));
    // The pair is split before the parts are decoded, so an encoded colon (%3A) inside the id does
    // not move the boundary.
    const size_t colon = pair.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const auto id = PercentDecode(pair.substr(0, colon), true);
    const auto secret = PercentDecode(pair.substr(colon + 1), true);
    if (!id || !secret) return std::nullopt;
    return Client{*id, *secret};
  }
  const std::string* id = fields.Find("client_id");
  const std::string* secret = fields.Find("client_secret");
  if (id == nullptr || secret == nullptr) return std::nullopt;
  return Client{*id, *secret};
}

std::optional<FormFields> FormBody(const Request& request, Response* refusal) {
  const std::string* type = request.Find("Content-Type");
  // Parameters after the semicolon are ignored, so "application/x-www-form-urlencoded;
  // charset=UTF-8" passes. Without a semicolon find gives npos and the whole value is kept.
  const std::string mediaType =
      type != nullptr ? ToLowerAscii(type->substr(0, type->find(';'))) : "";
  if (request.method != "POST" || mediaType != "application/x-www-form-urlencoded") {
    *refusal = TokenEndpointError(400, "invalid_request",
                                  "Token requests are POSTs with a form-encoded body.");
    return std::nullopt;
  }
  auto fields = FormFields::Parse(request.body);
  if (!fields) *refusal = TokenEndpointError(400, "invalid_request", "Malformed form body.");
  return fields;
}

// Account, client, scope and extra are inherited from the code or refresh token, so a new access
// token never has a wider scope than its source. The result is the grant as the store returned it
// from Issue.
Grant NewAccessToken(const Grant& from, ServiceContext& context) {
  Grant token;
  token.service = kServiceName;
  token.kind = "access_token";
  // The qualification is needed: unqualified, the name would find this function itself, not the
  // generator in the enclosing namespace.
  token.value = youtube::NewAccessToken();
  token.accountId = from.accountId;
  token.clientId = from.clientId;
  token.scope = from.scope;
  token.extra = from.extra;
  return context.store.Issue(token, kAccessTokenLifetime);
}

// Values must already be JSON text, hence the quoting calls around the strings and the bare
// number. The expires_in figure is the same constant that NewAccessToken passes to the store.
JsonMembers AccessTokenMembers(const Grant& token, const HostileValues& hostile) {
  return {{"access_token", AnswerJsonString(hostile, token.value)},
          {"token_type", JsonString("Bearer")},
          {"expires_in", std::to_string(kAccessTokenLifetime.count())}};
}

Response ExchangeCode(const FormFields& fields, const Client& client, ServiceContext& context) {
  const std::string* codeText = fields.Find("code");
  const std::string* redirect = fields.Find("redirect_uri");
  if (codeText == nullptr || redirect == nullptr) {
    return TokenEndpointError(400, "invalid_request",
                              codeText == nullptr ? "Missing required parameter: code"
                                                  : "Missing required parameter: redirect_uri");
  }
  Grant code;
  // A code issued to another client gets the same answer as an unknown one, so the reply does not
  // reveal that it exists.
  if (context.store.Check(kServiceName, "code", *codeText, &code) != GrantState::kValid ||
      code.clientId != client.id) {
    return TokenEndpointError(400, "invalid_grant", "Invalid code.");
  }
  if (code.redirectUri != *redirect)
    return TokenEndpointError(400, "redirect_uri_mismatch", "Bad Request");
  // Redeem comes after the client and redirect checks, so a request that fails those does not
  // reach it. Its own result is tested as well, and no token is issued unless it reports the code
  // as valid.
  if (context.store.Redeem(kServiceName, "code", *codeText) != GrantState::kValid)
    return TokenEndpointError(400, "invalid_grant", "Code was already redeemed.");

  const Grant access = NewAccessToken(code, context);
  JsonMembers members = AccessTokenMembers(access, context.store.Hostile());
  // Only the exact value "online" withholds the refresh token. A missing entry reads as an empty
  // string and so counts as offline.
  if (code.extra["access_type"] != "online") {
    // Starting from a copy of the code keeps its account, client, scope and extra; only the kind
    // and the value are replaced.
    Grant refresh = code;
    refresh.kind = "refresh_token";
    refresh.value = NewRefreshToken();
    refresh = context.store.Issue(refresh, std::chrono::seconds(0));
    members.push_back({"refresh_token", AnswerJsonString(context.store.Hostile(), refresh.value)});
  }
  return JsonResponse(200, TokenEndpointJson(members));
}

// The refresh token is checked but not redeemed, and the answer contains no new one, so the client
// goes on using the one it has.
Response Refresh(const FormFields& fields, const Client& client, ServiceContext& context) {
  const std::string* token = fields.Find("refresh_token");
  if (token == nullptr)
    return TokenEndpointError(400, "invalid_request", "Missing required parameter: refresh_token");
  Grant refresh;
  if (context.store.Check(kServiceName, "refresh_token", *token, &refresh) != GrantState::kValid ||
      refresh.clientId != client.id) {
    return TokenEndpointError(400, "invalid_grant", "Token has been expired or revoked.");
  }
  return JsonResponse(200, TokenEndpointJson(AccessTokenMembers(NewAccessToken(refresh, context),
                                                                context.store.Hostile())));
}

// The cast drops fractions of a second: 59.9 seconds left are reported as 59.
long SecondsLeft(const Grant& grant, const ServiceContext& context) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::seconds>(grant.expires - context.store.Now())
          .count());
}

}  // namespace

Response TokenEndpoint(const Request& request, ServiceContext& context) {
  Response refusal;
  const auto fields = FormBody(request, &refusal);
  if (!fields) return refusal;
  const auto client = ClientOf(request, *fields);
  // A missing client, a wrong id and a wrong secret share one answer, so the caller cannot tell
  // which part failed.
  if (!client || client->id != DemoApplication().clientId ||
      client->secret != DemoApplication().clientSecret) {
    return TokenEndpointError(401, "invalid_client", "Unauthorized");
  }
  const std::string* grantType = fields->Find("grant_type");
  if (grantType == nullptr)
    return TokenEndpointError(400, "invalid_request", "Required parameter is missing: grant_type");
  if (*grantType == "authorization_code") return ExchangeCode(*fields, *client, context);
  if (*grantType == "refresh_token") return Refresh(*fields, *client, context);
  return TokenEndpointError(400, "unsupported_grant_type", "Invalid grant_type: " + *grantType);
}

Response TokenInfo(const Request& request, ServiceContext& context) {
  // A POST is read from its body, whatever its content type, and any other method from the query.
  // No client credentials are asked for; holding the token is enough.
  const auto fields = FormFields::Parse(request.method == "POST" ? request.body : request.query);
  const std::string* token = fields ? fields->Find("access_token") : nullptr;
  Grant grant;
  if (token == nullptr ||
      context.store.Check(kServiceName, "access_token", *token, &grant) != GrantState::kValid) {
    return JsonResponse(400, TokenInfoJson({{"error", JsonString("invalid_token")},
                                            {"error_description", JsonString("Invalid Value")}}));
  }
  // The lookup uses find because grants may lack the entry; those are reported as offline, in line
  // with the default of the consent step.
  const auto accessType = grant.extra.find("access_type");
  return JsonResponse(
      200,
      TokenInfoJson({{"issued_to", JsonString(grant.clientId)},
                     {"audience", JsonString(grant.clientId)},
                     {"scope", JsonString(grant.scope)},
                     {"expires_in", std::to_string(SecondsLeft(grant, context))},
                     {"access_type", JsonString(accessType != grant.extra.end() ? accessType->second
                                                                                : "offline")}}));
}

}  // namespace onlineupload::sandbox::youtube
