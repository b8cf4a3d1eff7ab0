// upload_endpoint.cpp - POST /upload on the upload host: one ticket's file in a multipart body
// with the fields ticket_id and chunk_id and the file part file_data.
#include "sandbox/services/vimeo/upload_endpoint.h"

#include "sandbox/multipart.h"
#include "sandbox/services/vimeo/rsp_answer.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::vimeo {
namespace {

Response Refused(int status, const RestError& error, const std::string& explanation) {
  Response response = RspFail(error, explanation);
  response.status = status;
  return response;
}

// A single text field's value; nullopt when absent, false in *valid when repeated or a file.
std::optional<std::string> TextField(const MultipartForm& form, const std::string& name,
                                     bool* valid) {
  const MultipartPart* part = form.Find(name);
  if (part == nullptr) return std::nullopt;
  if (form.Count(name) != 1 || part->filename) *valid = false;
  return std::string(part->content);
}

// The ticket named by the query, the form or both (which must agree); empty when none or they
// differ.
std::string TicketOf(const Request& request, const MultipartForm& form, bool* valid) {
  const auto query = FormFields::Parse(request.query);
  const std::string* fromQuery = query ? query->Find("ticket_id") : nullptr;
  const auto fromForm = TextField(form, "ticket_id", valid);
  if (fromQuery != nullptr && fromForm && *fromQuery != *fromForm) return "";
  if (fromForm) return *fromForm;
  return fromQuery != nullptr ? *fromQuery : "";
}

}  // namespace

Response UploadEndpoint(const Request& request, TicketTable& tickets,
                        const HostileValues& hostile) {
  // The hostile mode's endpoints carry one more segment behind "/upload".
  if (request.path != "/upload" && !(hostile.On() && request.path.starts_with("/upload/")))
    return Refused(404, kInvalidMethod, "The upload server has no endpoint " + request.path + ".");
  if (request.method != "POST") return Refused(405, kInvalidParameter, "Files are sent with POST.");
  const MultipartForm form = ParseMultipart(request);
  if (!form.Ok())
    return Refused(400, kInvalidParameter, "Malformed multipart/form-data body: " + form.error);
  if (!request.bodyComplete)
    return Refused(400, kUploadIncomplete, "The request body did not arrive whole.");
  bool valid = true;
  const std::string ticketId = TicketOf(request, form, &valid);
  const auto chunk = TextField(form, "chunk_id", &valid);
  if (!valid)
    return Refused(400, kInvalidParameter, "ticket_id and chunk_id are single text fields.");
  if (chunk && *chunk != "0")
    return Refused(400, kInvalidParameter, "This endpoint takes the whole file as chunk 0.");
  const auto ticket = tickets.Find(ticketId);
  if (ticketId.empty() || !ticket || ticket->completed)
    return Refused(400, kInvalidTicket, "The ticket is unknown or completed already.");
  const MultipartPart* file = form.Find("file_data");
  if (file == nullptr || !file->filename || form.Count("file_data") != 1)
    return Refused(400, kMissingParameter, "Send the file as the one file part file_data.");
  if (file->Size() > ticket->maxFileSize)
    return Refused(413, kFileTooLarge,
                   "The ticket allows " + std::to_string(ticket->maxFileSize) + " bytes.");
  if (!tickets.Receive(ticketId, *file))
    return Refused(400, kInvalidTicket, "The ticket is unknown or completed already.");
  return RspOk(RspFormat::kXml, hostile,
               {{"ticket",
                 {{"id", ticketId}, {"chunk_id", "0"}, {"size", std::to_string(file->Size())}},
                 "",
                 {},
                 false}});
}

}  // namespace onlineupload::sandbox::vimeo
