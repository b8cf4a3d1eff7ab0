// current_bearer.cpp - who calls today's Vimeo API: the bearer token of a request over HTTPS, the
// scope it was granted, and the application's Basic credentials on the token endpoint.
#include "sandbox/services/vimeo/current_bearer.h"

#include <openssl/evp.h>

#include "sandbox/server/text_case.h"
#include "sandbox/services/vimeo/current_answers.h"
#include "sandbox/services/vimeo/current_settings.h"
#include "sandbox/services/vimeo/vimeo_settings.h"

namespace onlineupload::sandbox::vimeo {
namespace {

// The credentials behind the scheme word of an Authorization header, when it is that scheme.
std::optional<std::string> Credentials(const Request& request, const std::string& scheme) {
  const std::string* header = request.Find("Authorization");
  if (header == nullptr || header->size() <= scheme.size() ||
      ToLowerAscii(header->substr(0, scheme.size())) != scheme || (*header)[scheme.size()] != ' ')
    return std::nullopt;
  return header->substr(scheme.size() + 1);
}

std::optional<std::string> DecodeBase64(const std::string& text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::string bytes(text.size() / 4 * 3, '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
  if (length < 0) return std::nullopt;
  size_t padding = 0;
  while (padding < 2 && text[text.size() - 1 - padding] == '=') ++padding;
  bytes.resize(static_cast<size_t>(length) - padding);
  return bytes;
}

}  // namespace

std::optional<Caller> BearerCaller(const Request& request, ServiceContext& context,
                                   Response* refusal) {
  if (!request.secure) {
    *refusal = VimeoError(403, kHttpsRequired, "Requests must use HTTPS.",
                          "The API answers over HTTPS only.");
    return std::nullopt;
  }
  const auto token = Credentials(request, "bearer");
  Caller caller;
  if (!token ||
      context.store.Check(kServiceName, kBearerKind, *token, &caller.token) != GrantState::kValid) {
    *refusal = VimeoError(401, kBadToken, "You must provide a valid authenticated access token.",
                          "The bearer token is missing, unknown or revoked.");
    return std::nullopt;
  }
  const auto account = context.store.FindAccount(kServiceName, caller.token.accountId);
  if (!account) {
    *refusal = VimeoError(401, kBadToken, "You must provide a valid authenticated access token.",
                          "The token's user is gone.");
    return std::nullopt;
  }
  caller.account = *account;
  return caller;
}

std::optional<Caller> BearerCallerOf(const Request& request, const std::string& method,
                                     ServiceContext& context, Response* refusal) {
  auto caller = BearerCaller(request, context, refusal);
  if (caller && request.method != method) {
    *refusal = VimeoError(405, kInvalidInput, "Method not allowed.",
                          request.path + " answers " + method + ".");
    return std::nullopt;
  }
  return caller;
}

bool CallerMay(const Caller& caller, const std::string& scope, Response* refusal) {
  if (ScopeHas(caller.token.scope, scope)) return true;
  *refusal =
      VimeoError(403, kNotAllowed, "Your access token does not have the \"" + scope + "\" scope.",
                 "The token was granted without the scope this call needs.");
  return false;
}

bool HasApplicationCredentials(const Request& request) {
  const auto encoded = Credentials(request, "basic");
  const auto pair = encoded ? DecodeBase64(*encoded) : std::nullopt;
  const Application& application = DemoApplication();
  return pair && *pair == application.clientId + ":" + application.clientSecret;
}

}  // namespace onlineupload::sandbox::vimeo
