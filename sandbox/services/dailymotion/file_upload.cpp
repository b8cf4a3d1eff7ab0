// file_upload.cpp - GET /file/upload on the API host: a single-use upload address on the upload
// host, for the account of the access token.
#include "sandbox/services/dailymotion/file_upload.h"

#include "sandbox/services/dailymotion/api_access.h"
#include "sandbox/services/dailymotion/api_answers.h"
#include "sandbox/services/dailymotion/dailymotion_settings.h"
#include "sandbox/services/dailymotion/random_text.h"
#include "sandbox/services/dailymotion/upload_server.h"

namespace onlineupload::sandbox::dailymotion {

Response FileUploadAddress(const Request& request, ServiceContext& context) {
  if (request.method != "GET")
    return ApiError(400, "invalid_method", "/file/upload answers GET requests only.");
  Response refusal;
  const auto parameters = ApiParameters(request, &refusal);
  if (!parameters) return refusal;
  const auto caller = AuthenticatedCaller(request, *parameters, context, true, &refusal);
  if (!caller) return refusal;

  Grant ticket;
  ticket.service = kServiceName;
  ticket.kind = "upload_ticket";
  ticket.accountId = caller->account.id;
  ticket.clientId = caller->token.clientId;
  ticket.extra["seal"] = RandomText(32, "0123456789abcdef");
  SameGeneration(caller->token, ticket);
  ticket = context.store.Issue(ticket, kUploadLifetime, 32);
  const std::string address = context.store.Hostile().ApplyToAddress(
      "dailymotion.upload_url", UploadScheme(ticket) + kUploadHost + "/upload?uuid=" +
                                    ticket.value + "&seal=" + ticket.extra["seal"]);
  return ApiAnswer("{\"upload_url\":" + AnswerJsonStringEscapedSlashes(context, address) + "}");
}

}  // namespace onlineupload::sandbox::dailymotion
