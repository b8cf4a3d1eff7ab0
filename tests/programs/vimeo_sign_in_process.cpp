// vimeo_sign_in_process.cpp - one Vimeo sign-in in a process of its own, for the tests that need
// two uploader processes: prints the authorisation address, reads the address the browser
// reached from stdin, and prints the redirect's result, the signedIn flag and the quota.
// Arguments: the calendar second to sign with, and optionally the nonce counter to start from.
#include <cstdint>
#include <iostream>
#include <string>

#include "onlineupload/onlineupload.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "services/vimeo/oauth_signature.h"
#include "support/recording_sink.h"

int main(int argc, char** argv) {
  using namespace onlineupload;
  if (argc < 2) return 2;
  platform::FixUnixSeconds(std::stoll(argv[1]));
  if (argc > 2) vimeo::SetNonceCounter(static_cast<int32_t>(std::stol(argv[2])));

  testing::RecordingSink sink;
  IOnlineUploader* uploader = CreateVimeoUploader(&sink);
  OU_WCHAR buffer[320] = {0};
  uploader->GetAuthorizeUrl(buffer);
  std::cout << platform::ConvertWideToUtf8(
                   std::u16string(reinterpret_cast<const char16_t*>(buffer), 320).c_str())
            << std::endl;

  std::string redirect;
  std::getline(std::cin, redirect);
  const std::u16string address = platform::ConvertUtf8ToWide(redirect);
  int32_t signedIn = -1;
  const int32_t handled =
      uploader->HandleRedirect(reinterpret_cast<const OU_WCHAR*>(address.c_str()), &signedIn);
  double maxBytes = -1, maxSeconds = -1;
  const int32_t limits = uploader->GetUploadLimits(&maxBytes, &maxSeconds);
  std::cout << handled << " " << signedIn << " " << limits << " " << static_cast<int64_t>(maxBytes)
            << std::endl;
  ReleaseVimeoUploader(uploader);
  return 0;
}
