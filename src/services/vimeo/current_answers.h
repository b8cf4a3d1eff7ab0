// current_answers.h - what today's Vimeo uploader reads from the service's JSON answers: the
// sign-in (token, scope, user), the free upload space, the video created for an upload.
#pragma once

#include <optional>
#include <string>

namespace onlineupload::vimeo {

struct SignInAnswer {
  std::string accessToken;  // empty when the answer names none (a user's own answer)
  std::optional<std::string> scope;
  std::optional<std::string> userId;  // from user.uri "/users/ID"
  std::optional<std::string> userName;
};

// A token or verify answer; nothing unless it is a JSON object.
std::optional<SignInAnswer> ReadSignInAnswer(const std::string& answer);

// A user's own representation (/me) in the form of a sign-in answer: {"user": ...}.
std::string UserAsSignIn(const std::string& userAnswer);

// upload_quota.space.free of a /me answer.
std::optional<double> ReadFreeSpace(const std::string& answer);

struct CreatedVideo {
  std::string id;          // from uri "/videos/ID"
  std::string link;        // the video's page
  std::string uploadLink;  // the tus upload's address, used as given
};
// Nothing unless the answer has a video uri and an upload link.
std::optional<CreatedVideo> ReadCreatedVideo(const std::string& answer);

}  // namespace onlineupload::vimeo
