// vimeo_answers.h - what the Vimeo uploader reads from the service's answers: token parameters
// of form text and addresses, and the quota, ticket and video id of REST answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace onlineupload::vimeo {

// The value behind the first key (e.g. "oauth_token="), up to the next "&" or the end.
std::optional<std::string> FindFormValue(std::string_view text, std::string_view key);
// Everything behind the first key, "&" included.
std::optional<std::string> FindTrailingValue(std::string_view text, std::string_view key);

// A signed 32-bit decimal number as the C library reads one: white space skipped, an optional
// sign, the digits up to the first other character; beyond the range the nearest end; 0 without
// digits.
int32_t ParseClampedInt32(std::u16string_view text);

// The free upload space of a getQuota answer; nullopt without the user's id or the space.
std::optional<double> ParseQuotaAnswer(std::u16string_view answer);

struct UploadTicket {
  std::string endpoint;  // empty when the ticket names none
  std::string id;
};
// The ticket of a getTicket answer; nullopt without its id.
std::optional<UploadTicket> ParseTicketAnswer(std::u16string_view answer);

// The video id of an upload.complete answer; nullopt without one.
std::optional<std::string> ParseVideoIdAnswer(std::u16string_view answer);

}  // namespace onlineupload::vimeo
