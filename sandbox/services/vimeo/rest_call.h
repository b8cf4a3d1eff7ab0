// rest_call.h - what a REST method of the emulated Vimeo works with: the verified request, the
// signed-in account, the store, the upload tickets and the format the answer is written in.
#pragma once

#include "sandbox/emulated_service.h"
#include "sandbox/services/vimeo/oauth_verifier.h"
#include "sandbox/services/vimeo/rsp_answer.h"
#include "sandbox/services/vimeo/upload_tickets.h"

namespace onlineupload::sandbox::vimeo {

struct RestCall {
  const VerifiedRequest& request;
  const Account& account;
  ServiceContext& context;
  TicketTable& tickets;
  RspFormat format;

  Response Ok(const std::vector<RspElement>& content = {}) const {
    return RspOk(format, context.store.Hostile(), content);
  }
  Response Fail(const RestError& error, const std::string& explanation) const {
    return RspFail(error, explanation, format);
  }
};

}  // namespace onlineupload::sandbox::vimeo
