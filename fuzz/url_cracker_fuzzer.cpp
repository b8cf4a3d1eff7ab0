// url_cracker_fuzzer.cpp - CrackUrl and UploadRequest::SetAddress: an accepted address splits
// into components that rebuild its tail and fit their buffers; a refused one changes nothing.
#include "fuzz_input.h"
#include "net/upload_request.h"
#include "net/url_cracker.h"

using namespace onlineupload;
using onlineupload::fuzz::Check;

namespace {

// Turns the input into a wide address, cracks it, and checks the components against the address
// itself instead of parsing it a second way. The same address then goes to SetAddress, whose
// verdict is predicted from the cracked components. This constant is the address stored
// beforehand, so that a refusal can be seen to leave host, path, query and port alone; SetAddress
// must accept it, or every input fails.
constexpr std::u16string_view kPrevious = u"https://previous.example/upload?x=1#f";

// The first byte picks how the rest becomes wide text: each byte one unit (so the fuzzer finds
// "://" quickly), or two bytes one unit.
std::u16string AddressFrom(std::string_view bytes) {
  // The first byte is read below, so empty input has to leave before that.
  if (bytes.empty()) return {};
  std::string_view rest = bytes.substr(1);
  // Only the lowest bit of the first byte counts: odd values pair the bytes up, even ones widen
  // them singly.
  if (bytes[0] & 1) return fuzz::AsWide(rest);
  return std::u16string(rest.begin(), rest.end());
}

void CheckCracked(std::u16string_view url, const CrackedUrl& cracked) {
  for (const std::u16string* part : {&cracked.scheme, &cracked.userName, &cracked.password,
                                     &cracked.hostName, &cracked.urlPath, &cracked.extraInfo}) {
    Check(part->size() <= kMaxUrlComponent, "every component fits its buffer");
  }
  Check(!cracked.scheme.empty() &&
            url.substr(0, cracked.scheme.size() + 3) == cracked.scheme + u"://",
        "the address starts with the scheme and ://");
  Check(!cracked.hostName.empty(), "an accepted address names a host");
  Check(cracked.hostName.find_first_of(u"/?#@") == std::u16string::npos,
        "the host holds no path, query, fragment or user");
  Check(cracked.urlPath.empty() || cracked.urlPath[0] == u'/', "the path starts with /");
  Check(cracked.urlPath.find_first_of(u"?#") == std::u16string::npos,
        "the path ends before ? or #");
  Check(cracked.extraInfo.empty() || cracked.extraInfo[0] == u'?' || cracked.extraInfo[0] == u'#',
        "the extra information starts with ? or #");
  std::u16string tail = cracked.urlPath + cracked.extraInfo;
  size_t authorityStart = cracked.scheme.size() + 3;
  // The size comparison comes first because the subtractions here and below are unsigned and would
  // wrap if the tail were longer than the address.
  Check(url.size() >= authorityStart + tail.size() && url.substr(url.size() - tail.size()) == tail,
        "path and extra information end the address");
  std::u16string_view authority =
      url.substr(authorityStart, url.size() - tail.size() - authorityStart);
  // A separator left in here would mean that the path or extra information was split off too late.
  Check(authority.find_first_of(u"/?#") == std::u16string_view::npos,
        "the authority ends at the first /, ? or #");
  Check(authority.find(cracked.hostName) != std::u16string_view::npos,
        "the host comes from the authority");
  if (!cracked.userName.empty() || !cracked.password.empty())
    Check(authority.find(u'@') != std::u16string_view::npos, "a user comes from before an @");
  Check(cracked.port <= 65535, "the port is a port number");
}

void CheckSetAddress(std::u16string_view url, const std::optional<CrackedUrl>& cracked) {
  UploadRequest request;
  Check(request.SetAddress(kPrevious), "the previous address is accepted");
  UploadRequest before = request;
  // Scheme and port are judged separately, so http on 443 is acceptable. The scheme comparison is
  // case-sensitive. An address that CrackUrl refused is never acceptable, and the leading test
  // also guards the dereferences.
  bool acceptable = cracked && (cracked->scheme == u"http" || cracked->scheme == u"https") &&
                    (cracked->port == 80 || cracked->port == 443) && cracked->userName.empty() &&
                    cracked->password.empty();
  bool accepted = request.SetAddress(url);
  Check(accepted == acceptable, "SetAddress accepts exactly http(s) on 80 or 443 without user");
  if (accepted) {
    Check(request.host == cracked->hostName && request.path == cracked->urlPath &&
              request.query == cracked->extraInfo && request.port == cracked->port,
          "an accepted address is stored as cracked");
  } else {
    Check(request.host == before.host && request.path == before.path &&
              request.query == before.query && request.port == before.port,
          "a refused address leaves the previous one");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string url = AddressFrom(fuzz::AsText(data, size));
  std::optional<CrackedUrl> cracked = CrackUrl(url);
  if (cracked) CheckCracked(url, *cracked);
  // Runs for refused addresses too, since SetAddress must refuse whatever CrackUrl does.
  CheckSetAddress(url, cracked);
  return 0;
}
