// rest_call.h - what a REST method of the emulated Vimeo works with: the verified request, the
// signed-in account, the store and the upload tickets.
#pragma once

#include "sandbox/emulated_service.h"
#include "sandbox/services/vimeo/oauth_verifier.h"
#include "sandbox/services/vimeo/upload_tickets.h"

namespace onlineupload::sandbox::vimeo {

struct RestCall {
  const VerifiedRequest& request;
  const Account& account;
  ServiceContext& context;
  TicketTable& tickets;
};

}  // namespace onlineupload::sandbox::vimeo
