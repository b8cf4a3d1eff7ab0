// generation_choice_test.cpp - which uploader each create export makes under the settings
// ONLINEUPLOAD_API and ONLINEUPLOAD_API_<SERVICE>: the classic one, or the one that fails every
// operation (an unknown value, or a generation this build does not have yet).
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "onlineupload/default_api.h"
#include "onlineupload/onlineupload.h"
#include "support/recording_sink.h"
#include "support/scoped_variable.h"

namespace {

using onlineupload::testing::RecordingSink;
using onlineupload::testing::ScopedVariable;

// The interface's own character type for a short ASCII text.
std::basic_string<OU_WCHAR> Wide(const char* text) {
  return std::basic_string<OU_WCHAR>(text, text + std::char_traits<char>::length(text));
}

bool StoredSignInTaken(IOnlineUploader& uploader) {
  return uploader.SetRefreshToken(Wide("t").c_str()) == 1;
}
// The classic and today's uploaders of Dailymotion and Facebook open different addresses.
bool AuthorizeUrlStartsWith(IOnlineUploader& uploader, const char* prefix) {
  OU_WCHAR address[321] = {};
  return uploader.GetAuthorizeUrl(address) == 1 &&
         std::basic_string<OU_WCHAR>(address).starts_with(Wide(prefix));
}
bool OpensFacebooksClassicDialog(IOnlineUploader& uploader) {
  return AuthorizeUrlStartsWith(uploader, "https://www.facebook.com/dialog/oauth?");
}
bool OpensFacebooksVersionedDialog(IOnlineUploader& uploader) {
  return AuthorizeUrlStartsWith(uploader, "https://www.facebook.com/v21.0/dialog/oauth?");
}
// Classic YouTube opens Google's page; today's the library's own loopback listener.
bool OpensGooglesPage(IOnlineUploader& uploader) {
  return AuthorizeUrlStartsWith(uploader, "https://accounts.google.com/o/oauth2/auth?");
}
bool OpensTheLoopbackListener(IOnlineUploader& uploader) {
  return AuthorizeUrlStartsWith(uploader, "http://127.0.0.1:");
}
bool SignsInOnDailymotionsApiHost(IOnlineUploader& uploader) {
  return AuthorizeUrlStartsWith(uploader, "https://api.dailymotion.com/oauth/authorize?");
}
bool SignsInOnDailymotionsWebHost(IOnlineUploader& uploader) {
  return AuthorizeUrlStartsWith(uploader, "https://www.dailymotion.com/oauth/authorize?");
}
// Today's Vimeo uploader checks a stored sign-in with the service, which cannot be reached, and
// has text to keep where the missing one has none.
bool StoredSignInChecked(IOnlineUploader& uploader) {
  return uploader.SetRefreshToken(Wide("t").c_str()) == 0 && uploader.GetRefreshToken() != nullptr;
}

struct Service {
  char letter;             // its place in a case's expectation
  const char* exportName;  // after Create or Release
  const char* setting;
  IOnlineUploader* (*create)(UploadProgress*);
  void (*release)(IOnlineUploader*);
  bool (*answersAsClassic)(IOnlineUploader&);
  bool (*answersAsToday)(IOnlineUploader&);  // null: no today's uploader in this build yet
};

const Service kServices[] = {
    {'D', "DailyMoUploader", "ONLINEUPLOAD_API_DAILYMOTION", CreateDailyMoUploader,
     ReleaseDailyMoUploader, SignsInOnDailymotionsApiHost, SignsInOnDailymotionsWebHost},
    {'F', "FacebookUploader", "ONLINEUPLOAD_API_FACEBOOK", CreateFacebookUploader,
     ReleaseFacebookUploader, OpensFacebooksClassicDialog, OpensFacebooksVersionedDialog},
    {'V', "VimeoUploader", "ONLINEUPLOAD_API_VIMEO", CreateVimeoUploader, ReleaseVimeoUploader,
     StoredSignInTaken, StoredSignInChecked},
    {'Y', "YouTubeUploader", "ONLINEUPLOAD_API_YOUTUBE", CreateYouTubeUploader,
     ReleaseYouTubeUploader, OpensGooglesPage, OpensTheLoopbackListener},
};

// Every operation of an uploader that is not there answers a failure and writes nothing.
void ExpectFailsEveryOperation(IOnlineUploader& uploader, RecordingSink& sink) {
  OU_WCHAR buffer[4096] = {OU_WCHAR('k'), 0};
  EXPECT_EQ(uploader.GetAuthorizeUrl(buffer), 0);
  int32_t signedIn = 7;
  EXPECT_EQ(uploader.HandleRedirect(Wide("http://localhost/?code=c").c_str(), &signedIn), 0);
  EXPECT_EQ(signedIn, 7);
  EXPECT_EQ(uploader.SetRefreshToken(Wide("t").c_str()), 0);
  double maxBytes = -1, maxSeconds = -1;
  EXPECT_EQ(uploader.GetUploadLimits(&maxBytes, &maxSeconds), 0);
  EXPECT_EQ(uploader.LoadCategories(), E_FAIL);
  EXPECT_EQ(uploader.GetCategoryCount(), 0);
  EXPECT_EQ(uploader.GetCategoryId(0, buffer), E_FAIL);
  EXPECT_EQ(uploader.GetCategoryName(0, buffer), E_FAIL);
  EXPECT_EQ(uploader.GetGrantedScope(), nullptr);
  EXPECT_EQ(uploader.GetRefreshToken(), nullptr);
  EXPECT_EQ(uploader.GetAccessToken(buffer), 0);
  EXPECT_EQ(uploader.Upload(Wide("t").c_str(), Wide("d").c_str(), Wide("g").c_str(),
                            Wide("c").c_str(), Wide("p").c_str(), Wide("/no/such/file").c_str()),
            0);
  EXPECT_EQ(uploader.WaitForUpload(), 0);
  uploader.GetVideoUrl(buffer);
  EXPECT_EQ(buffer[0], OU_WCHAR('k'));
  EXPECT_EQ(buffer[1], 0);
  EXPECT_EQ(uploader.GetUploadHttpStatus(), -1);
  EXPECT_TRUE(sink.Events().empty());
}

struct Case {
  const char* name;
  std::optional<std::string> global;  // ONLINEUPLOAD_API
  std::map<char, std::string> own;    // a service's own setting, by letter
  // Per service D F V Y: C classic, T today's where it has landed (missing elsewhere), M missing,
  // B the build's default (ONLINEUPLOAD_DEFAULT_API).
  const char* expected;
};

const Case kCases[] = {
    {"NothingSetIsTheBuildsDefault", std::nullopt, {}, "BBBB"},
    {"ClassicEverywhere", "classic", {}, "CCCC"},
    {"EmptyGlobalIsTheBuildsDefault", "", {}, "BBBB"},
    {"UnknownGlobalFailsEveryService", "bogus", {}, "MMMM"},
    {"ValuesAreExactWords", "Classic", {}, "MMMM"},
    {"CurrentIsTodaysUploaderOrMissing", "current", {}, "TTTT"},
    {"OwnClassicWinsOverUnknownGlobal", "bogus", {{'F', "classic"}}, "MCMM"},
    {"OwnUnknownWinsOverClassicGlobal", "classic", {{'V', "bogus"}}, "CCMC"},
    {"OwnCurrentWinsOverClassicGlobal", "classic", {{'Y', "current"}, {'V', "current"}}, "CCTT"},
    {"OwnClassicWinsOverCurrentGlobal", "current", {{'D', "classic"}}, "CTTT"},
    {"OwnCurrentOfDailymotionWins", "classic", {{'D', "current"}}, "TCCC"},
    {"EmptyOwnValueLeavesTheGlobalOne", "bogus", {{'D', ""}}, "MMMM"},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class GenerationChoiceTest : public ::testing::TestWithParam<Case> {
 protected:
  // Nothing an uploader might ask of a service leaves the machine.
  ScopedVariable noNetwork{"ONLINEUPLOAD_CONNECT_TO", "::127.0.0.1:1"};
};

// A case's letter for one service, the build's default spelled out, and today's uploader
// missing where the service has none yet.
char Expected(char letter, const Service& service) {
  if (letter == 'B')
    letter = std::string_view(onlineupload::kBuiltInDefaultApi) == "classic" ? 'C' : 'T';
  if (letter == 'T' && service.answersAsToday == nullptr) return 'M';
  return letter;
}

// Creates and releases each service's uploader under the case's settings, through the given
// create and release functions (in kServices order).
void CheckCase(const Case& c, const Service* services) {
  ScopedVariable global("ONLINEUPLOAD_API", c.global);
  for (size_t i = 0; i < std::size(kServices); ++i) {
    const Service& service = services[i];
    const auto own = c.own.find(service.letter);
    ScopedVariable setting(service.setting, own != c.own.end()
                                                ? std::optional<std::string>(own->second)
                                                : std::nullopt);
    SCOPED_TRACE(service.setting);
    RecordingSink sink;
    IOnlineUploader* uploader = service.create(&sink);
    ASSERT_NE(uploader, nullptr);
    const char expected = Expected(c.expected[i], service);
    if (expected == 'C') {
      EXPECT_TRUE(service.answersAsClassic(*uploader));
    } else if (expected == 'T') {
      EXPECT_TRUE(service.answersAsToday(*uploader));
    } else {
      ExpectFailsEveryOperation(*uploader, sink);
    }
    service.release(uploader);
  }
}

TEST_P(GenerationChoiceTest, CreateMakesTheChosenUploaderAndReleaseTakesIt) {
  CheckCase(GetParam(), kServices);
}

#if defined(_WIN32)
// The same cases through the export table of the DLL that ONLINEUPLOAD_TEST_DLL names (its own
// test run sets it).
TEST(GenerationChoiceThroughTheDll, EveryCase) {
  wchar_t path[1024];
  const DWORD length = GetEnvironmentVariableW(L"ONLINEUPLOAD_TEST_DLL", path, 1024);
  if (length == 0 || length >= 1024) GTEST_SKIP() << "ONLINEUPLOAD_TEST_DLL names no DLL";
  const HMODULE library = LoadLibraryW(path);
  ASSERT_NE(library, nullptr) << GetLastError();
  Service services[std::size(kServices)];
  for (size_t i = 0; i < std::size(kServices); ++i) {
    const std::string name = kServices[i].exportName;
    services[i] = kServices[i];
    services[i].create = reinterpret_cast<IOnlineUploader* (*)(UploadProgress*)>(
        reinterpret_cast<void*>(GetProcAddress(library, ("Create" + name).c_str())));
    services[i].release = reinterpret_cast<void (*)(IOnlineUploader*)>(
        reinterpret_cast<void*>(GetProcAddress(library, ("Release" + name).c_str())));
    ASSERT_TRUE(services[i].create && services[i].release) << name;
  }
  ScopedVariable noNetwork("ONLINEUPLOAD_CONNECT_TO", "::127.0.0.1:1");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CheckCase(c, services);
  }
  FreeLibrary(library);
}
#endif

INSTANTIATE_TEST_SUITE_P(Settings, GenerationChoiceTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
