// dailymotion_api.h - one call to the Dailymotion API over TLS, its header blocks and the
// form-value encoding of its bodies.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "net/service_call.h"

namespace onlineupload::dailymotion {

inline constexpr std::string_view kFormHeader = "Content-Type: application/x-www-form-urlencoded\n";

// The form header followed by "Authorization: OAuth " and the token, without a line end.
std::string AuthorizedHeaders(std::string_view accessToken);

// A cancellation (may be null) ends the call at once once cancelled.
ServiceAnswer CallApi(std::string_view verb, std::string_view path, std::string_view headers,
                      std::string_view body,
                      std::shared_ptr<platform::HttpCancellation> cancellation = nullptr);

// CallApi with the authorized header block; not sent (an empty answer) when the token holds a
// CR, LF or zero byte, which would end its header line.
ServiceAnswer CallApiAuthorized(
    std::string_view verb, std::string_view path, std::string_view accessToken,
    std::string_view body, std::shared_ptr<platform::HttpCancellation> cancellation = nullptr);

// A wide value as UTF-8 in percent form; a value too long for the bounded encoder goes out whole.
std::string EncodeFormValue(std::u16string_view value);

}  // namespace onlineupload::dailymotion
