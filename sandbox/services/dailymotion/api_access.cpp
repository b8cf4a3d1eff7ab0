// api_access.cpp - what every Dailymotion API call reads first: its parameters (query and form
// body) and the account behind its access token.
#include "sandbox/services/dailymotion/api_access.h"

#include "sandbox/generation.h"
#include "sandbox/server/text_case.h"
#include "sandbox/services/dailymotion/api_answers.h"
#include "sandbox/services/dailymotion/dailymotion_settings.h"

namespace onlineupload::sandbox::dailymotion {
namespace {

std::string MediaType(const Request& request) {
  const std::string* type = request.Find("Content-Type");
  return type != nullptr ? ToLowerAscii(type->substr(0, type->find(';'))) : "";
}

// The token of an "OAuth" or "Bearer" Authorization header; empty when there is none.
std::optional<std::string> HeaderToken(const Request& request) {
  const std::string* header = request.Find("Authorization");
  if (header == nullptr) return std::string();
  const size_t space = header->find(' ');
  if (space == std::string::npos) return std::nullopt;
  const std::string scheme = ToLowerAscii(header->substr(0, space));
  if (scheme != "oauth" && scheme != "bearer") return std::nullopt;
  const size_t start = header->find_first_not_of(' ', space);
  return start == std::string::npos ? std::string() : header->substr(start);
}

std::string TokenRefusal(GrantState state) {
  switch (state) {
    case GrantState::kExpired:
      return "The access token has expired.";
    case GrantState::kRevoked:
    case GrantState::kUsed:
      return "The access token has been revoked.";
    default:
      return "Invalid access token.";
  }
}

}  // namespace

std::optional<FormFields> ApiParameters(const Request& request, Response* refusal) {
  std::string text = request.query;
  if (!request.body.empty()) {
    if (MediaType(request) != "application/x-www-form-urlencoded") {
      *refusal = ApiError(400, "invalid_parameter",
                          "The request body must be application/x-www-form-urlencoded.");
      return std::nullopt;
    }
    text = request.body + "&" + request.query;
  }
  auto fields = FormFields::Parse(text);
  if (!fields) *refusal = ApiError(400, "invalid_parameter", "Malformed request parameters.");
  return fields;
}

bool IsCurrent(const Grant& grant) { return GenerationOf(grant) == kCurrentGeneration; }

void SameGeneration(const Grant& from, Grant& to) {
  if (IsCurrent(from)) to.extra[kGenerationKey] = kCurrentGeneration;
}

std::vector<std::string> RequestedFields(const FormFields& parameters,
                                         const std::string& defaults) {
  const std::string* given = parameters.Find("fields");
  std::string list = given != nullptr ? *given : defaults;
  std::vector<std::string> fields;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    fields.push_back(list.substr(0, comma));
    list = comma == std::string::npos ? "" : list.substr(comma + 1);
  }
  return fields;
}

std::optional<Caller> AuthenticatedCaller(const Request& request, const FormFields& parameters,
                                          ServiceContext& context, bool needsWrite,
                                          Response* refusal) {
  const auto fromHeader = HeaderToken(request);
  if (!fromHeader) {
    *refusal = InvalidTokenError("Unsupported Authorization scheme.");
    return std::nullopt;
  }
  const std::string* fromParameter = parameters.Find("access_token");
  if (!fromHeader->empty() && fromParameter != nullptr) {
    *refusal = ApiError(400, "invalid_request", "The access token is given more than once.");
    return std::nullopt;
  }
  const std::string token = fromParameter != nullptr ? *fromParameter : *fromHeader;
  if (token.empty()) {
    *refusal = ApiError(403, "access_forbidden", "This call requires an access token.");
    return std::nullopt;
  }
  Caller caller;
  const GrantState state = context.store.Check(kServiceName, "access_token", token, &caller.token);
  if (state != GrantState::kValid) {
    const bool current = state != GrantState::kUnknown && IsCurrent(caller.token);
    *refusal = !current ? InvalidTokenError(TokenRefusal(state))
               : state == GrantState::kExpired
                   ? BearerTokenError("expired_token", TokenRefusal(state))
                   : BearerTokenError("invalid_token", TokenRefusal(state));
    return std::nullopt;
  }
  if (needsWrite && !AllowsWriting(caller.token.scope)) {
    *refusal = ApiError(403, "insufficient_scope",
                        "This call requires the `write' or `manage_videos' scope.");
    return std::nullopt;
  }
  const auto account = context.store.FindAccount(kServiceName, caller.token.accountId);
  if (!account) {
    *refusal = InvalidTokenError("The user of this access token no longer exists.");
    return std::nullopt;
  }
  caller.account = *account;
  return caller;
}

}  // namespace onlineupload::sandbox::dailymotion
