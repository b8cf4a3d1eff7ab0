// large_upload_sandbox_test.cpp - a file of hundreds of MiB through each uploader into the
// in-process sandbox: it arrives intact, and neither side holds it in memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "net/service_call.h"
#include "onlineupload/onlineupload.h"
#include "platform/codepage.h"
#include "support/local_servers.h"
#include "support/peak_memory.h"
#include "support/recording_sink.h"
#include "support/sandbox_fixture.h"
#include "support/web_page.h"

namespace onlineupload {
namespace {

using testing::FetchPage;
using testing::PageTitle;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr uint64_t kFileSize = 512ull << 20;
constexpr uint64_t kMarkerSpacing = 16ull << 20;
constexpr uint64_t kMemoryBound = 64ull << 20;

const OU_WCHAR* Abi(const std::u16string& text) {
  return reinterpret_cast<const OU_WCHAR*>(text.c_str());
}

// A sparse file with a block of random bytes every kMarkerSpacing, so that a lost, repeated or
// misplaced stretch shows.
bool WriteSparseFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::ftruncate(fd, static_cast<off_t>(kFileSize)) == 0;
  std::mt19937_64 random(20261224);
  std::vector<char> block(4096);
  for (uint64_t at = 0; ok && at < kFileSize; at += kMarkerSpacing) {
    for (char& c : block) c = static_cast<char>(random());
    ok = ::pwrite(fd, block.data(), block.size(), static_cast<off_t>(at + at / kMarkerSpacing)) ==
         static_cast<ssize_t>(block.size());
  }
  return ::close(fd) == 0 && ok;
}

bool SameContent(const std::string& first, const std::string& second) {
  std::ifstream a(first, std::ios::binary), b(second, std::ios::binary);
  std::vector<char> left(1 << 20), right(1 << 20);
  while (a && b) {
    a.read(left.data(), static_cast<std::streamsize>(left.size()));
    b.read(right.data(), static_cast<std::streamsize>(right.size()));
    if (a.gcount() != b.gcount() ||
        !std::equal(left.begin(), left.begin() + a.gcount(), right.begin()))
      return false;
  }
  return a.eof() && b.eof();
}

struct LargeUploadCase {
  const char* service;  // as the store names it
  IOnlineUploader* (*create)(UploadProgress*);
  void (*release)(IOnlineUploader*);
  const char* account;      // one whose limits take the file; empty: the service's first
  bool signsInByPageTitle;  // the uploader gets the approval page's title, not its address
  const char16_t* category;
  int32_t uploadStatus;  // the HTTP status of a successful upload
};

// Names the case in test listings by its service.
void PrintTo(const LargeUploadCase& service, std::ostream* out) { *out << service.service; }

const LargeUploadCase kServices[] = {
    {"dailymotion", CreateDailyMoUploader, ReleaseDailyMoUploader, "", false, u"news", 200},
    {"facebook", CreateFacebookUploader, ReleaseFacebookUploader, "", false, u"", 200},
    {"vimeo", CreateVimeoUploader, ReleaseVimeoUploader, "Plus Member", false, u"", 200},
    {"youtube", CreateYouTubeUploader, ReleaseYouTubeUploader, "", true, u"Travel", 201},
};

class LargeUploadSandboxTest : public testing::SandboxTest,
                               public ::testing::WithParamInterface<LargeUploadCase> {
 protected:
  // The browser part of the sign-in, its outcome handed to the uploader.
  void SignIn(IOnlineUploader* uploader) {
    OU_WCHAR dialog[320];
    ASSERT_EQ(uploader->GetAuthorizeUrl(dialog), 1);
    std::string next = Sandbox().FollowConsent(
        platform::ConvertWideToUtf8(reinterpret_cast<const char16_t*>(dialog)), true,
        GetParam().account);
    ASSERT_FALSE(next.empty());
    if (GetParam().signsInByPageTitle) next = PageTitle(FetchPage(next).body);
    int32_t signedIn = 0;
    ASSERT_EQ(uploader->HandleRedirect(Abi(platform::ConvertUtf8ToWide(next)), &signedIn), 1);
    ASSERT_EQ(signedIn, 1);
  }
};

INSTANTIATE_TEST_SUITE_P(EveryService, LargeUploadSandboxTest, ::testing::ValuesIn(kServices),
                         [](const auto& info) { return std::string(info.param.service); });

TEST_P(LargeUploadSandboxTest, HundredsOfMebibytesArriveIntactThroughBoundedMemory) {
  // Sanitizers keep freed blocks in quarantine, which says nothing about the sandbox's memory.
  if (kSanitized) GTEST_SKIP() << "memory figures are taken from the plain build";
  testing::TemporaryDirectory files;
  const std::string path = files.Path() + "/feature film.mp4";
  ASSERT_TRUE(WriteSparseFile(path));

  testing::RecordingSink sink;
  IOnlineUploader* uploader = GetParam().create(&sink);
  ASSERT_NE(uploader, nullptr);
  SignIn(uploader);
  if (HasFatalFailure()) return GetParam().release(uploader);

  const testing::ScopedEnvironment workFiles("TMPDIR", files.Path());
  const testing::PeakMemoryWatch watch;
  ASSERT_EQ(uploader->Upload(u"film", u"", u"", GetParam().category, u"",
                             Abi(platform::ConvertUtf8ToWide(path))),
            1);
  EXPECT_EQ(uploader->WaitForUpload(), 0);
  EXPECT_EQ(uploader->GetUploadHttpStatus(), GetParam().uploadStatus);
  const std::optional<uint64_t> growth = watch.PeakGrowth();
  GetParam().release(uploader);

  const std::vector<sandbox::StoredVideo> videos = Sandbox().Store().Videos(GetParam().service);
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].size, kFileSize);
  EXPECT_TRUE(SameContent(videos[0].filePath, path));
  // The body file of the upload went with its request (or, at Vimeo, with the stored video).
  const std::string incoming = Sandbox().DataDirectory() + "/incoming";
  EXPECT_TRUE(!std::filesystem::exists(incoming) || std::filesystem::is_empty(incoming));
  if (!growth) GTEST_SKIP() << "this system does not tell the peak resident memory";
  EXPECT_LT(*growth, kMemoryBound)
      << "peak resident memory rose by " << (*growth >> 20) << " MiB during the upload";
}

}  // namespace
}  // namespace onlineupload
