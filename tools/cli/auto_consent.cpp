// auto_consent.cpp - the command as the user's browser on a sign-in page of the sandbox: it loads
// each page, chooses Allow, follows each address and hands every address (or page title) to the
// uploader until it recognises the service's answer.
#include "auto_consent.h"

#include <cctype>
#include <chrono>

#include "failure.h"
#include "listener_sign_in.h"
#include "web_client.h"
#include "wide_text.h"

namespace cli {
namespace {

constexpr int kMostPages = 12;
// The listener has the redirect once its page has come back; the uploader then only exchanges
// the code.
constexpr std::chrono::milliseconds kListenerAnswerTime{30000};

struct Anchor {
  std::string id;
  std::string href;
  std::string text;
};

// Changes no lengths, so an offset found in the copy is valid in the original. The cast is needed
// because tolower is undefined for negative char values.
std::string LowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The value of attribute name in a start tag (quoted with " or '), unescaped; empty when absent.
std::string Attribute(const std::string& tag, const std::string& name) {
  // Only the tag is lowered, so name must be passed in lower case.
  const std::string lower = LowerAscii(tag);
  size_t at = 0;
  while ((at = lower.find(name + "=", at)) != std::string::npos) {
    // White space must precede the name, so a search for id passes over data-id="x".
    const bool wordStart = at > 0 && std::isspace(static_cast<unsigned char>(lower[at - 1]));
    // Moves past the match before any continue, so the loop always advances.
    at += name.size() + 1;
    if (!wordStart || at >= tag.size()) continue;
    const char quote = tag[at];
    if (quote != '"' && quote != '\'') continue;
    const size_t end = tag.find(quote, at + 1);
    if (end == std::string::npos) return "";
    return UnescapeHtml(tag.substr(at + 1, end - at - 1));
  }
  return "";
}

std::vector<Anchor> Anchors(const std::string& html) {
  std::vector<Anchor> anchors;
  const std::string lower = LowerAscii(html);
  size_t at = 0;
  while ((at = lower.find("<a ", at)) != std::string::npos) {
    const size_t tagEnd = html.find('>', at);
    const size_t close = lower.find("</a>", tagEnd);
    // Searching from npos finds nothing, so an unfinished tag ends the scan here too, and the
    // anchors found so far are kept.
    if (tagEnd == std::string::npos || close == std::string::npos) break;
    const std::string tag = html.substr(at, tagEnd - at);
    anchors.push_back({Attribute(tag, "id"), Attribute(tag, "href"),
                       UnescapeHtml(html.substr(tagEnd + 1, close - tagEnd - 1))});
    at = close;
  }
  return anchors;
}

// The result says whether the uploader recognised the text as the service's answer. Whether that
// answer signed the user in is separate, and signedIn is written only on recognition.
bool Consumed(IOnlineUploader& uploader, const std::string& text, bool& signedIn) {
  int32_t flag = 0;
  const WideText wide = ToWide(text);
  if (uploader.HandleRedirect(wide.c_str(), &flag) != 1) return false;
  signedIn = flag == 1;
  return true;
}

// The listener's page for the service's redirect: refused (another sign-in's redirect, which the
// listener does not keep) or taken, after which the uploader tells how the sign-in ended.
bool ListenerAnswer(IOnlineUploader& uploader, const ServiceInfo& service,
                    const std::string& address, const WebPage& page) {
  if (page.status != 200) {
    throw Failure(std::string(service.title) + "'s sign-in came back to " + address +
                  ", which its listener refused (status " + std::to_string(page.status) + ")");
  }
  return AwaitListenerSignIn(uploader, service, kListenerAnswerTime);
}

}  // namespace

std::string UnescapeHtml(const std::string& text) {
  static const std::pair<const char*, char> entities[] = {{"&amp;", '&'},  {"&lt;", '<'},
                                                          {"&gt;", '>'},   {"&quot;", '"'},
                                                          {"&#39;", '\''}, {"&#x27;", '\''}};
  std::string out;
  // A single pass that never rescans its output: "&amp;lt;" becomes "&lt;" and not "<". Unlisted
  // entities are copied unchanged.
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [entity, character] : entities) {
      const std::string_view name(entity);
      if (text.compare(i, name.size(), name) == 0) {
        out += character;
        i += name.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

std::string PageTitle(const std::string& html) {
  const std::string lower = LowerAscii(html);
  // Left open without ">" so that a title tag with attributes is found as well.
  const size_t open = lower.find("<title");
  if (open == std::string::npos) return "";
  const size_t start = lower.find('>', open);
  const size_t end = lower.find("</title>", start);
  if (start == std::string::npos || end == std::string::npos) return "";
  std::string title = UnescapeHtml(html.substr(start + 1, end - start - 1));
  const size_t first = title.find_first_not_of(" \t\r\n");
  const size_t last = title.find_last_not_of(" \t\r\n");
  // A title of white space alone has no first character to keep and counts as empty.
  return first == std::string::npos ? "" : title.substr(first, last - first + 1);
}

std::string DecisionLink(const std::string& html, const ConsentChoice& choice) {
  for (const Anchor& anchor : Anchors(html)) {
    // Denying needs the exact id "deny" and ignores the account.
    if (!choice.allow) {
      if (anchor.id == "deny") return anchor.href;
      continue;
    }
    if (!anchor.id.starts_with("allow")) continue;
    // Without an account the first allow link wins. For "bob" the id must be "allow-bob" or the
    // text "Allow as bob", case included.
    const bool wanted = choice.account.empty() || anchor.id == "allow-" + choice.account ||
                        anchor.text == "Allow as " + choice.account;
    if (wanted) return anchor.href;
  }
  return "";
}

bool AutoConsent(IOnlineUploader& uploader, const ServiceInfo& service,
                 const std::string& authorizeUrl, const ConsentChoice& choice) {
  const bool byTitle = service.redirectForm == RedirectForm::kPageTitle;
  // A listener's sign-in is told nothing: the browser's way back to the listener ends it.
  const bool byListener = IsListenerStartAddress(authorizeUrl);
  std::string address = authorizeUrl;
  bool signedIn = false;
  for (int step = 0; step < kMostPages; ++step) {
    if (!byListener && Consumed(uploader, address, signedIn)) return signedIn;
    const bool back = byListener && step > 0 && ReachesListener(address, authorizeUrl);
    const WebPage page = FetchPage(address);
    if (page.status == 0)
      throw Failure(std::string("cannot load the sign-in page ") + address + ": " + page.error);
    if (back) return ListenerAnswer(uploader, service, address, page);
    if (byTitle) {
      const std::string title = PageTitle(page.body);
      if (!title.empty() && Consumed(uploader, title, signedIn)) return signedIn;
    }
    if (page.status >= 300 && page.status < 400 && !page.location.empty()) {
      address = ResolveAddress(address, page.location);
      continue;
    }
    const std::string link = page.status == 200 ? DecisionLink(page.body, choice) : "";
    if (link.empty()) {
      throw Failure(std::string(service.title) + "'s sign-in page " + address + " (status " +
                    std::to_string(page.status) + ") offers no " +
                    (choice.allow ? "Allow" : "Deny") + " choice" +
                    (choice.account.empty() ? "" : " for account " + choice.account) +
                    "; is this the sandbox?");
    }
    address = ResolveAddress(address, link);
  }
  throw Failure(std::string(service.title) + "'s sign-in did not end after " +
                std::to_string(kMostPages) + " pages");
}

}  // namespace cli
