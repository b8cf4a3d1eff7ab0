// refusal_text.h - what a refusing service said, for people: the message of its JSON error.
#pragma once

#include <string>

namespace cli {

// The message of a JSON error answer, as today's APIs write them: Google's, the Graph's and
// Dailymotion's error.message (with Google's first reason, or the error's code), Vimeo's error
// text (with its error_code). Control characters become spaces and the text is cut at 300
// characters. Empty for any other answer.
std::string RefusalText(const std::string& response);

}  // namespace cli
