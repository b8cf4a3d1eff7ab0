// sign_in.h - signing an uploader in: from a stored refresh token, or through the sign-in page
// with a person at the browser or with the command acting as the browser (--auto-consent).
#pragma once

#include <string>

#include "auto_consent.h"
#include "token_store.h"
#include "uploader_handle.h"

namespace cli {

struct SignInOptions {
  bool autoConsent = false;
  ConsentChoice choice;
};

enum class SignInSource { kStoredToken, kBrowser };

// Through the sign-in page; throws Failure when it is refused or brings no usable sign-in.
void SignInWithBrowser(UploaderHandle& uploader, const SignInOptions& options);

// A stored token where the service keeps one and it still works, else the sign-in page. The
// store (may be null: keep nothing) receives the new or renewed refresh token.
SignInSource EnsureSignedIn(UploaderHandle& uploader, TokenStore* store,
                            const SignInOptions& options);

// The refresh token the uploader holds now (empty when none).
std::string HeldRefreshToken(UploaderHandle& uploader);

}  // namespace cli
