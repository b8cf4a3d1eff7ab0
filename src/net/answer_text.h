// answer_text.h - gathers the body of an answer as text, up to the answer limit.
#pragma once

#include <string>

#include "platform/http.h"

namespace onlineupload {

// Reads the answer's body into text (replacing it), up to its first zero byte in each piece read:
// false (and no text) when it runs past kAnswerLimit; a failing read keeps the text read so far.
bool ReadAnswerText(platform::HttpRequest& http, std::string& text);

}  // namespace onlineupload
