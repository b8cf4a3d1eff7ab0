// large_upload_sandbox_test.cpp - a file of hundreds of MiB through the Facebook uploader into the
// in-process sandbox: it arrives intact, and neither side holds it in memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "onlineupload/onlineupload.h"
#include "platform/codepage.h"
#include "support/peak_memory.h"
#include "support/recording_sink.h"
#include "support/sandbox_fixture.h"

namespace onlineupload {
namespace {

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

class LargeUploadSandboxTest : public testing::SandboxTest {};

TEST_F(LargeUploadSandboxTest, HundredsOfMebibytesArriveIntactThroughBoundedMemory) {
  // Sanitizers keep freed blocks in quarantine, which says nothing about the sandbox's memory.
  if (kSanitized) GTEST_SKIP() << "memory figures are taken from the plain build";
  testing::TemporaryDirectory files;
  const std::string path = files.Path() + "/feature film.mp4";
  ASSERT_TRUE(WriteSparseFile(path));

  testing::RecordingSink sink;
  IOnlineUploader* uploader = CreateFacebookUploader(&sink);
  ASSERT_NE(uploader, nullptr);
  OU_WCHAR dialog[320];
  ASSERT_EQ(uploader->GetAuthorizeUrl(dialog), 1);
  const std::string redirect = Sandbox().FollowConsent(
      platform::ConvertWideToUtf8(reinterpret_cast<const char16_t*>(dialog)), true);
  int32_t signedIn = 0;
  ASSERT_EQ(uploader->HandleRedirect(Abi(platform::ConvertUtf8ToWide(redirect)), &signedIn), 1);
  ASSERT_EQ(signedIn, 1);

  const testing::PeakMemoryWatch watch;
  ASSERT_EQ(uploader->Upload(u"film", u"", u"", u"", u"", Abi(platform::ConvertUtf8ToWide(path))),
            1);
  EXPECT_EQ(uploader->WaitForUpload(), 0);
  EXPECT_EQ(uploader->GetUploadHttpStatus(), 200);
  const std::optional<uint64_t> growth = watch.PeakGrowth();
  ReleaseFacebookUploader(uploader);

  const std::vector<sandbox::StoredVideo> videos = Sandbox().Store().Videos("facebook");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].size, kFileSize);
  EXPECT_TRUE(SameContent(videos[0].filePath, path));
  // The body file of the upload went with its request.
  const std::string incoming = Sandbox().DataDirectory() + "/incoming";
  EXPECT_TRUE(!std::filesystem::exists(incoming) || std::filesystem::is_empty(incoming));
  if (!growth) GTEST_SKIP() << "this system does not tell the peak resident memory";
  EXPECT_LT(*growth, kMemoryBound)
      << "peak resident memory rose by " << (*growth >> 20) << " MiB during the upload";
}

}  // namespace
}  // namespace onlineupload
