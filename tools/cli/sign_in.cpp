// sign_in.cpp - signing an uploader in: from a stored refresh token, or through the sign-in page
// with a person at the browser or with the command acting as the browser (--auto-consent).
#include "sign_in.h"

#include <cstdlib>
#include <iostream>

#include "cancel_signal.h"
#include "failure.h"
#include "listener_sign_in.h"
#include "service_probe.h"
#include "system_browser.h"

namespace cli {
namespace {

constexpr size_t kAuthorizeUrlCapacity = 320;

std::string AuthorizeUrl(UploaderHandle& uploader) {
  WideText buffer(kAuthorizeUrlCapacity + 1, OU_WCHAR(0));  // the copy may fill all 320
  if (uploader->GetAuthorizeUrl(buffer.data()) != 1 || buffer[0] == 0) {
    throw Unavailable(std::string(uploader.Service().title) +
                      " gives no sign-in address: its uploader is not available in this build");
  }
  // Converting from c_str ends the text at the first zero and leaves out the unused rest of the
  // buffer.
  return ToUtf8(buffer.c_str());
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  const size_t last = text.find_last_not_of(" \t\r\n");
  // Text of blanks alone has no first character to keep and gives an empty result. For "  abc\n"
  // first is 2 and last is 4, so three characters remain.
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// A whole answer (an address, a page title, a parameter) stands for itself; a bare code is
// given the form the service's answer carries it in.
std::string AsAnswer(const ServiceInfo& service, const std::string& answer) {
  // A space, an equals sign or "://" marks a whole answer. For YouTube "abc" becomes "Success
  // code=abc", while a pasted "Success code=abc" stays as it is.
  const bool bare =
      answer.find_first_of(" =") == std::string::npos && answer.find("://") == std::string::npos;
  return bare && service.bareAnswerPrefix != nullptr ? service.bareAnswerPrefix + answer : answer;
}

// A person signs in in a browser and pastes what it shows; returns the signedIn flag.
bool SignInByPerson(UploaderHandle& uploader, const std::string& url) {
  const ServiceInfo& service = uploader.Service();
  const bool byTitle = service.redirectForm == RedirectForm::kPageTitle;
  std::cerr << "Open this address in a browser and sign in to " << service.title << ":\n\n  " << url
            << "\n\n"
            << (byTitle ? "Then paste the title of the page that shows the result (or just the "
                          "code it shows):\n"
                        : "Then paste the address the browser shows after you chose to allow "
                          "access" +
                              std::string(service.bareAnswerPrefix != nullptr
                                              ? " (or just the code the page shows)"
                                              : "") +
                              ":\n");
  OpenInBrowser(url);
  std::string line;
  while (true) {
    std::cerr << "> " << std::flush;
    // Reading fails at the end of the input and also after an interrupt; CancelRequested tells
    // them apart, so that a cancel gets its own exit code.
    if (!std::getline(std::cin, line)) {
      if (CancelRequested()) throw Failure("sign-in cancelled", kExitCancelled);
      throw Failure(std::string("no answer to the ") + service.title + " sign-in was given");
    }
    const std::string answer = Trimmed(line);
    if (answer.empty()) continue;
    const WideText given = ToWide(AsAnswer(service, answer));
    int32_t signedIn = 0;
    // A return of 1 means the answer was recognised, and signedIn then says whether access was
    // given. Anything else asks again, so a wrong paste does not end the sign-in.
    if (uploader->HandleRedirect(given.c_str(), &signedIn) == 1) return signedIn == 1;
    std::cerr << "That is not " << service.title << "'s answer yet; paste "
              << (byTitle ? "the result page's title" : "the address after the consent page")
              << ".\n";
  }
}

void CheckSignIn(UploaderHandle& uploader) {
  const ServiceInfo& service = uploader.Service();
  const std::string failed = std::string(service.title) + " accepted the sign-in, but ";
  if (KeepsRefreshToken(service)) {
    if (HeldRefreshToken(uploader).empty())
      throw Failure(failed + "the code could not be exchanged for tokens");
    return;
  }
  double maxBytes = 0;
  double maxSeconds = 0;
  if (service.limitsNeedSignIn && uploader->GetUploadLimits(&maxBytes, &maxSeconds) != 1)
    throw Failure(failed + "the account cannot be reached with it (its limits do not load)");
}

// The library tells only that a stored sign-in did not work: when the service does not answer at
// all, it was not refused, and stays stored for when the service can be reached again.
void ThrowUnlessAnswered(const ServiceInfo& service) {
  if (service.tokenAddress == nullptr) return;
  const ProbeResult probe = ProbeAddress(service.tokenAddress);
  if (probe.answered) return;
  throw Failure("the stored " + std::string(service.title) + " sign-in could not be renewed: " +
                probe.account + "; it is kept: try again when the service can be reached");
}

// --account and --deny choose on a consent page, which a stored sign-in never shows.
void SayConsentUnused(const ServiceInfo& service, const ConsentChoice& choice) {
  if (choice.account.empty() && choice.allow) return;
  std::cerr << "Note: " << (choice.account.empty() ? "--deny" : "--account " + choice.account)
            << " is not used: the stored " << service.title << " sign-in is (`onlineupload logout "
            << service.name << "` first to sign in anew).\n";
}

}  // namespace

std::string HeldRefreshToken(UploaderHandle& uploader) {
  return ToUtf8(uploader->GetRefreshToken());  // null on some services
}

void SignInWithBrowser(UploaderHandle& uploader, const SignInOptions& options) {
  const ServiceInfo& service = uploader.Service();
  const std::string url = AuthorizeUrl(uploader);
  const bool signedIn = options.autoConsent ? AutoConsent(*uploader, service, url, options.choice)
                        : IsListenerStartAddress(url)
                            ? SignInThroughListener(*uploader, service, url)
                            : SignInByPerson(uploader, url);
  if (!signedIn) throw Failure(std::string("the sign-in to ") + service.title + " was refused");
  CheckSignIn(uploader);
}

SignInSource EnsureSignedIn(UploaderHandle& uploader, TokenStore* store,
                            const SignInOptions& options) {
  const ServiceInfo& service = uploader.Service();
  if (KeepsRefreshToken(service) && store != nullptr) {
    if (const auto stored = store->Find(StoreKey(service))) {
      if (uploader->SetRefreshToken(ToWide(*stored).c_str()) == 1) {
        const std::string renewed = HeldRefreshToken(uploader);
        if (!renewed.empty() && renewed != *stored) {
          store->Put(StoreKey(service), renewed);
          store->Save();
        }
        SayConsentUnused(service, options.choice);
        return SignInSource::kStoredToken;
      }
      ThrowUnlessAnswered(service);
      std::cerr << "The stored " << service.title
                << " sign-in was refused (expired or revoked); signing in again.\n";
    }
  }
  SignInWithBrowser(uploader, options);
  if (KeepsRefreshToken(service) && store != nullptr) {
    store->Put(StoreKey(service), HeldRefreshToken(uploader));
    store->Save();
  }
  return SignInSource::kBrowser;
}

}  // namespace cli
