// hostile_service_test.cpp - each uploader through its exported interface against the sandbox's
// hostile mode, one kind of value and one variant at a time. From the exact request bytes: no
// value adds a header line, changes a request line or the path, or breaks a multipart part; a
// value in a path goes out percent-encoded; a line break or zero byte meant for an Authorization
// header stops the request; a 64 KiB value goes out whole or not at all. Each case then ends as
// the table below says (the table of docs/reliability.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hostile_flows.h"
#include "net/request_target.h"
#include "sandbox/hostile_values.h"
#include "sandbox/multipart.h"
#include "sandbox/web_text.h"
#include "support/local_servers.h"
#include "support/random_content.h"
#include "support/sandbox_fixture.h"

namespace onlineupload {
namespace {

using sandbox::HostileValue;
using sandbox::HostileVariant;
using testing::FlowResult;
using testing::ServiceFlow;

// How one case ended: the flow reached what the normal mode reaches; or no request carried the
// value (the uploader refused to send it, or never got it out of the answer); or it went out
// and the service did not take it back, and the operation failed as documented.
constexpr char kWorks = 'W';
constexpr char kNotSent = 'N';
constexpr char kRefusedByService = 'R';

// The outcome of each value of a service per variant, one letter per value in the order of the
// service's kinds (hostile_flows.cpp): Dailymotion code, access token, refresh token, upload
// address, uploaded file's address, video id; Facebook code, token answer; Vimeo request token,
// verifier, access token, ticket id, endpoint, video id; YouTube code, access token, refresh
// token, user name, playlist id, video id.
const std::map<std::string, std::map<std::string, std::string>> kExpected = {
    {"dailymotion",
     {{"crlf-header", "WNWNWW"},
      {"lf-header", "WNWNWW"},
      {"cr-header", "WNWNWW"},
      {"quotes", "WRWRRR"},
      {"path-segments", "WWWWWW"},
      {"query-fragment", "WWWRWW"},
      {"percent", "WWWWWW"},
      {"nul", "WNWNNN"},
      {"huge", "WWWNWW"}}},
    {"facebook",
     {{"crlf-header", "WN"},
      {"lf-header", "WN"},
      {"cr-header", "WN"},
      {"quotes", "WW"},
      {"path-segments", "WW"},
      {"query-fragment", "RR"},
      {"percent", "WR"},
      {"nul", "RR"},
      {"huge", "WR"}}},
    {"vimeo",
     {{"crlf-header", "NNNWNW"},
      {"lf-header", "NNNWNW"},
      {"cr-header", "NNNWNW"},
      {"quotes", "WWWWWW"},
      {"path-segments", "WWWWWW"},
      {"query-fragment", "NWRWWW"},
      {"percent", "WWWWWW"},
      {"nul", "NNRNNN"},
      {"huge", "NWWNNN"}}},
    {"youtube",
     {{"crlf-header", "WNWWWR"},
      {"lf-header", "WNWWWW"},
      {"cr-header", "WNWWWR"},
      {"quotes", "WRWWWW"},
      {"path-segments", "WWWWWW"},
      {"query-fragment", "WWWWWW"},
      {"percent", "WWWWWW"},
      {"nul", "RNWNWN"},
      {"huge", "WWWWWW"}}},
};

// The values that stand in an Authorization header line.
const std::set<std::string> kAuthorizationKinds = {"dailymotion.access_token",
                                                   "vimeo.request_token", "vimeo.verifier",
                                                   "vimeo.access_token", "youtube.access_token"};

// Values that are query text by design: Facebook's token answer is the form-encoded parameter
// text the Graph calls append as their query, its encoding the service's own.
const std::set<std::string> kQueryTextKinds = {"facebook.access_token"};

// Form fields of an upload that carry a value the service handed out.
const std::set<std::string> kServiceValueFields = {"ticket_id"};

// The transfer's failure without an upload address (invalid URL), and with a header line the
// transport refuses (invalid parameter).
constexpr int32_t kNoUploadAddress = static_cast<int32_t>(0x80072EE5);
constexpr int32_t kHeaderRefused = static_cast<int32_t>(0x80070057);

bool BreaksLines(HostileVariant variant) {
  return variant == HostileVariant::kCrLfHeader || variant == HostileVariant::kLfHeader ||
         variant == HostileVariant::kCrHeader || variant == HostileVariant::kNul;
}

struct Seen {
  sandbox::Request request;
  // A head past the sandbox's 64 KiB is refused (431) before it is parsed, and kept cut.
  bool headTooLarge = false;
};

// The requests the sandbox received since the last call (recorded before it answers).
std::vector<Seen> TakeRequests(sandbox::Sandbox& sandbox) {
  std::vector<Seen> seen;
  for (sandbox::Request& request : sandbox.Requests()) {
    const bool tooLarge = request.headers.empty() && request.raw.size() >= 64 * 1024;
    seen.push_back({std::move(request), tooLarge});
  }
  sandbox.ClearRequests();
  return seen;
}

// %XX decoded wherever it stands; anything else kept.
std::string Decoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The path of an address, as the uploader puts it on the request line.
std::string AddressPath(const std::string& address) {
  const size_t scheme = address.find("://");
  const size_t start = address.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (start == std::string::npos) return "/";
  const std::string target = address.substr(start);
  return EncodeRequestTarget(target.substr(0, target.find('?')));
}

bool IsAddressKind(const std::string& kind) {
  return kind.ends_with("upload_url") || kind.ends_with("endpoint");
}

// Segments that carry a value, as "*"; the path of a handed-out upload address as its base's.
std::string PathShape(const std::string& path, const std::vector<HostileValue>& handedOut) {
  for (const HostileValue& value : handedOut) {
    if (!IsAddressKind(value.kind)) continue;
    if (path == AddressPath(value.value)) return AddressPath(value.base);
    // A JSON reader that takes a value up to the next quote reads an escaped quote as a backslash.
    const size_t quote = value.value.find('"');
    if (quote != std::string::npos && path == AddressPath(value.value.substr(0, quote) + "\\"))
      return AddressPath(value.base);
  }
  static const std::vector<std::pair<std::string, std::string>> kValueSegments = {
      {"/video/", ""}, {"/feeds/api/playlists/", ""}, {"/feeds/api/users/", "/playlists"}};
  for (const auto& [prefix, suffix] : kValueSegments) {
    // An empty segment stands for an empty value (a user name the profile did not give).
    if (path.size() < prefix.size() + suffix.size() || !path.starts_with(prefix) ||
        !path.ends_with(suffix))
      continue;
    const std::string middle =
        path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    if (middle.find('/') == std::string::npos) return prefix + "*" + suffix;
  }
  return path;
}

std::string Shape(const sandbox::Request& request, const std::vector<HostileValue>& handedOut) {
  return request.Host() + " " + request.method + " " + PathShape(request.path, handedOut);
}

bool IsMultipart(const sandbox::Request& request) {
  const std::string* type = request.Find("Content-Type");
  return type != nullptr && Lower(*type).starts_with("multipart/form-data");
}

// What the normal mode sent for one shape of request.
struct Expected {
  std::map<std::string, size_t> headerCounts;  // lower-case names, the most of each seen
  std::vector<std::string> partNames;          // empty: no multipart body
  std::map<std::string, std::string> textFields;
  std::set<std::string> formNames;  // of a form-encoded body
};

bool IsForm(const sandbox::Request& request) {
  const std::string* type = request.Find("Content-Type");
  return type != nullptr && Lower(*type).starts_with("application/x-www-form-urlencoded");
}

// The parameter names of a form-encoded body, decoded.
std::set<std::string> FormNames(std::string_view body) {
  std::set<std::string> names;
  while (!body.empty()) {
    const size_t end = body.find('&');
    const std::string_view pair = body.substr(0, end);
    names.insert(Decoded(pair.substr(0, pair.find('='))));
    if (end == std::string_view::npos) break;
    body.remove_prefix(end + 1);
  }
  return names;
}

std::map<std::string, Expected> Learn(const std::vector<Seen>& seen) {
  std::map<std::string, Expected> shapes;
  for (const Seen& s : seen) {
    Expected& expected = shapes[Shape(s.request, {})];
    std::map<std::string, size_t> counts;
    for (const sandbox::HeaderField& field : s.request.headers) ++counts[Lower(field.name)];
    for (const auto& [name, count] : counts)
      expected.headerCounts[name] = std::max(expected.headerCounts[name], count);
    if (IsForm(s.request)) {
      const std::set<std::string> names = FormNames(s.request.body);
      expected.formNames.insert(names.begin(), names.end());
    }
    if (!IsMultipart(s.request)) continue;
    const sandbox::MultipartForm form = sandbox::ParseMultipart(s.request);
    expected.partNames.clear();
    for (const sandbox::MultipartPart& part : form.parts) {
      expected.partNames.push_back(part.name);
      if (!part.filename) expected.textFields[part.name] = std::string(part.content);
    }
  }
  return shapes;
}

// Where a value shows in what went out: its base (for an address, what precedes the change).
std::string MarkerOf(const HostileValue& value) {
  if (value.value.find(value.base) != std::string::npos) return value.base;
  size_t same = 0;
  while (same < value.base.size() && same < value.value.size() &&
         value.base[same] == value.value[same])
    ++same;
  return value.base.substr(0, same);
}

bool Carries(const Seen& s, const std::string& marker) {
  return s.request.raw.find(marker) != std::string::npos ||
         Decoded(s.request.raw).find(marker) != std::string::npos ||
         Decoded(Decoded(s.request.raw)).find(marker) != std::string::npos;
}

// Whether the request went out with the value (an address: to it, as the uploader read it).
bool CarriesValue(const Seen& s, const HostileValue& value) {
  if (!IsAddressKind(value.kind)) return Carries(s, MarkerOf(value));
  const std::string normalPath = AddressPath(value.base);
  return s.request.path != normalPath && PathShape(s.request.path, {value}) == normalPath;
}

// Whether a header line carries the whole value, as it stands or percent-encoded once.
bool InHeader(const Seen& s, const HostileValue& value) {
  return std::any_of(s.request.headers.begin(), s.request.headers.end(),
                     [&](const sandbox::HeaderField& field) {
                       return field.value.find(value.value) != std::string::npos ||
                              Decoded(field.value).find(value.value) != std::string::npos;
                     });
}

class HostileServiceTest : public ::testing::TestWithParam<std::tuple<size_t, HostileVariant>> {
 protected:
  const ServiceFlow& Flow() const { return testing::ServiceFlows()[std::get<0>(GetParam())]; }
  HostileVariant Variant() const { return std::get<1>(GetParam()); }

  void SetUp() override {
    session = std::make_unique<testing::SandboxSession>();
    ASSERT_TRUE(session->Started());
    filePath = files.WriteFile("hostile clip.mp4", content);
  }
  void TearDown() override { session.reset(); }
  sandbox::Sandbox& Sandbox() { return session->Sandbox(); }

  // The newest video of the service, or none.
  std::optional<sandbox::StoredVideo> NewVideo(size_t before) {
    const auto videos = Sandbox().Store().Videos(Flow().name);
    if (videos.size() != before + 1) return std::nullopt;
    return videos.back();
  }

  // What the normal mode reached: the flow works, and the request shapes it sent.
  void RunBaseline() {
    const size_t before = Sandbox().Store().Videos(Flow().name).size();
    const FlowResult result = testing::RunFlow(Flow(), Sandbox(), filePath);
    baselineVideo = NewVideo(before);
    ASSERT_TRUE(baselineVideo) << Flow().name << ": the normal mode publishes no video";
    ASSERT_EQ(result.waitResult, 0);
    ASSERT_EQ(result.videoUrl, Flow().pageAddress + baselineVideo->id);
    if (Flow().name == "youtube") {
      ASSERT_EQ(result.addedToPlaylist, 1);
      ASSERT_EQ(result.playlistFoundAgain, 1);
    }
    shapes = Learn(TakeRequests(Sandbox()));
  }

  bool Published(const FlowResult& result, size_t before) {
    const auto video = NewVideo(before);
    if (!video || result.waitResult != 0 || result.completions != std::vector<int32_t>{0})
      return false;
    if (video->title != baselineVideo->title || video->description != baselineVideo->description ||
        result.videoUrl != Flow().pageAddress + video->id)
      return false;
    for (const char* key : {"tags", "privacy", "private", "published", "channel", "category"}) {
      const auto expected = baselineVideo->metadata.find(key);
      if (expected == baselineVideo->metadata.end()) continue;
      const auto found = video->metadata.find(key);
      if (found == video->metadata.end() || found->second != expected->second) return false;
    }
    return Flow().name != "youtube" ||
           (result.addedToPlaylist == 1 && result.playlistFoundAgain == 1);
  }

  // Everything the exact bytes of each request must show, whatever the values held.
  void CheckRequests(const std::vector<Seen>& seen, const std::vector<HostileValue>& handedOut,
                     const std::string& where) {
    for (const Seen& s : seen) {
      const sandbox::Request& request = s.request;
      const std::string context =
          where + ": " + request.method + " " + request.Host() + request.path.substr(0, 200);
      if (s.headTooLarge) continue;
      const std::string firstLine = request.raw.substr(0, request.raw.find("\r\n"));
      EXPECT_EQ(firstLine, request.method + " " + request.target + " HTTP/1.1") << context;
      EXPECT_EQ(request.version, "HTTP/1.1") << context;
      const auto expected = shapes.find(Shape(request, handedOut));
      ASSERT_NE(expected, shapes.end()) << context << ": a request line the normal mode never sent";
      std::map<std::string, size_t> counts;
      for (const sandbox::HeaderField& field : request.headers) ++counts[Lower(field.name)];
      for (const auto& [name, count] : counts) {
        const auto allowed = expected->second.headerCounts.find(name);
        EXPECT_TRUE(allowed != expected->second.headerCounts.end() && count <= allowed->second)
            << context << ": header line " << name << " added";
      }
      for (const HostileValue& value : handedOut) {
        if (!IsAddressKind(value.kind) && !kQueryTextKinds.count(value.kind) &&
            value.value.find_first_of(std::string("/?#%\"\r\n\0 ", 10)) != std::string::npos) {
          EXPECT_EQ(request.target.find(value.value), std::string::npos)
              << context << ": " << value.kind << " stands unencoded in the request target";
        }
        if (value.variant == HostileVariant::kHuge && Carries(s, MarkerOf(value) + "HUGE-")) {
          EXPECT_TRUE(Carries(s, value.value.substr(MarkerOf(value).size())))
              << context << ": " << value.kind << " sent cut";
        }
      }
      if (IsForm(request)) {
        for (const std::string& name : FormNames(request.body)) {
          EXPECT_TRUE(expected->second.formNames.count(name))
              << context << ": form parameter " << name.substr(0, 100) << " added";
        }
      }
      if (expected->second.partNames.empty()) {
        EXPECT_FALSE(IsMultipart(request)) << context;
        continue;
      }
      CheckParts(request, expected->second, handedOut, context);
    }
  }

  void CheckParts(const sandbox::Request& request, const Expected& expected,
                  const std::vector<HostileValue>& handedOut, const std::string& context) {
    const sandbox::MultipartForm form = sandbox::ParseMultipart(request);
    ASSERT_TRUE(form.Ok()) << context << ": " << form.error;
    std::vector<std::string> names;
    for (const sandbox::MultipartPart& part : form.parts) {
      names.push_back(part.name);
      if (part.filename) {
        if (*part.filename == filePath) {
          EXPECT_EQ(part.content, content) << context;
        }
        continue;
      }
      const auto normal = expected.textFields.find(part.name);
      ASSERT_NE(normal, expected.textFields.end()) << context;
      const bool handed =
          std::any_of(handedOut.begin(), handedOut.end(),
                      [&](const HostileValue& v) { return v.value == part.content; });
      // A field carries what the normal mode sent or, for one that carries a value of the
      // service's, that value whole: a hostile one, or a plain one of this run.
      const bool plain = part.content.find_first_not_of(
                             "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_") ==
                         std::string::npos;
      EXPECT_TRUE(part.content == normal->second ||
                  (kServiceValueFields.count(part.name) && (handed || plain)))
          << context << ": field " << part.name;
    }
    EXPECT_EQ(names, expected.partNames) << context;
  }

  std::unique_ptr<testing::SandboxSession> session;
  testing::TemporaryDirectory files;
  const std::string content = testing::RandomContent(4000, 14);
  std::string filePath;
  std::optional<sandbox::StoredVideo> baselineVideo;
  std::map<std::string, Expected> shapes;
};

TEST_P(HostileServiceTest, NoValueChangesARequestAndEachEndsAsTheTableSays) {
  RunBaseline();
  if (HasFatalFailure()) return;
  std::string outcomes;
  for (const std::string& kind : Flow().kinds) {
    Sandbox().Store().Hostile().SetMode({{Variant()}, {kind}});
    const size_t before = Sandbox().Store().Videos(Flow().name).size();
    const FlowResult result = testing::RunFlow(Flow(), Sandbox(), filePath);
    const std::vector<Seen> seen = TakeRequests(Sandbox());
    const std::vector<HostileValue> handedOut = Sandbox().Store().Hostile().HandedOut();
    Sandbox().Store().Hostile().SetMode({});
    const std::string where = kind + " " + std::string(sandbox::HostileVariantNameOf(Variant()));
    ASSERT_FALSE(handedOut.empty()) << where << ": the service handed out no such value";
    CheckRequests(seen, handedOut, where);
    if (result.uploadStarted == 1) {
      EXPECT_EQ(result.completions, std::vector<int32_t>{result.waitResult}) << where;
    }

    const auto anyRequest = [&](const auto& test) {
      return std::any_of(seen.begin(), seen.end(), [&](const Seen& s) {
        return std::any_of(handedOut.begin(), handedOut.end(),
                           [&](const HostileValue& v) { return test(s, v); });
      });
    };
    // A value whose line break or zero byte would stand in a header line is never sent, and the
    // operation fails as documented for a token the service did not give.
    if (kAuthorizationKinds.count(kind) && BreaksLines(Variant())) {
      EXPECT_FALSE(anyRequest(InHeader)) << where << ": a header line carries the value";
      if (Flow().name == "dailymotion") {
        EXPECT_EQ(result.waitResult, kNoUploadAddress) << where;
      } else if (Flow().name == "vimeo") {
        EXPECT_EQ(result.uploadStarted, 0) << where << ": an upload without a ticket";
      } else if (Variant() != HostileVariant::kNul) {  // a zero byte ends the token answer
        EXPECT_EQ(result.waitResult, kHeaderRefused) << where;
      }
    }
    // A sign-in address that would not fit the host's 320 characters is not handed out cut.
    if (kind == "vimeo.request_token" && Variant() == HostileVariant::kHuge) {
      EXPECT_EQ(result.authorizeResult, 0) << where;
    }
    const bool carried = anyRequest(CarriesValue);
    const char outcome = Published(result, before) ? kWorks
                         : carried                 ? kRefusedByService
                                                   : kNotSent;
    outcomes += outcome;
  }
  const std::string variant(sandbox::HostileVariantNameOf(Variant()));
  const auto& table = kExpected.at(Flow().name);
  const auto expected = table.find(variant);
  EXPECT_TRUE(expected != table.end() && expected->second == outcomes)
      << "{\"" << variant << "\", \"" << outcomes << "\"},  // " << Flow().name;
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<size_t, HostileVariant>>& info) {
  std::string name = testing::ServiceFlows()[std::get<0>(info.param)].name + "_" +
                     std::string(sandbox::HostileVariantNameOf(std::get<1>(info.param)));
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

std::vector<HostileVariant> AllVariants() {
  std::vector<HostileVariant> variants;
  for (const auto& entry : sandbox::HostileVariantTable()) variants.push_back(entry.variant);
  return variants;
}

INSTANTIATE_TEST_SUITE_P(EveryServiceAndVariant, HostileServiceTest,
                         ::testing::Combine(::testing::Values<size_t>(0, 1, 2, 3),
                                            ::testing::ValuesIn(AllVariants())),
                         CaseName);

}  // namespace
}  // namespace onlineupload
