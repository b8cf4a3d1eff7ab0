// store_test.cpp - the sandbox store: single-use and expiring grants, accounts, and videos whose
// files and metadata outlive the store when its directory is kept.
#include "sandbox/store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "sandbox/temporary_directory.h"

namespace onlineupload::sandbox {
namespace {

using namespace std::chrono_literals;

// Fills in what a service decides about a code. The value is left out because Issue creates it,
// and the service and kind must match what the checks below pass.
Grant CodeFor(const std::string& account) {
  Grant grant;
  grant.service = "svc";
  grant.kind = "code";
  grant.accountId = account;
  return grant;
}

TEST(SandboxStore, CodesAreUrlSafeSingleUseAndExpire) {
  TemporaryDirectory directory;
  SandboxStore store(directory.Path());
  const Grant code = store.Issue(CodeFor("u1"), 600s);
  EXPECT_EQ(code.value.size(), 40u);
  EXPECT_EQ(code.value.find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  // The same grant issued twice gets two different values.
  EXPECT_NE(store.Issue(CodeFor("u1"), 600s).value, code.value);

  Grant found;
  EXPECT_EQ(store.Check("svc", "code", code.value, &found), GrantState::kValid);
  EXPECT_EQ(found.accountId, "u1");
  // A real value asked for under the wrong kind or service is reported as unknown, not as valid or
  // used.
  EXPECT_EQ(store.Check("svc", "access_token", code.value), GrantState::kUnknown);
  EXPECT_EQ(store.Check("other", "code", code.value), GrantState::kUnknown);
  // Redeem marks the code as used, so the second call fails, while the earlier Check calls left it
  // intact.
  EXPECT_EQ(store.Redeem("svc", "code", code.value), GrantState::kValid);
  EXPECT_EQ(store.Redeem("svc", "code", code.value), GrantState::kUsed);

  const Grant later = store.Issue(CodeFor("u2"), 600s);
  // The lifetime ends at exactly 600 seconds: at 599 the code is valid, and one second more makes
  // it expired.
  store.AdvanceClock(599s);
  EXPECT_EQ(store.Check("svc", "code", later.value), GrantState::kValid);
  store.AdvanceClock(1s);
  EXPECT_EQ(store.Redeem("svc", "code", later.value), GrantState::kExpired);

  // A lifetime of zero means no expiry, so ten years on the clock change nothing. Expire can still
  // end such a grant by hand.
  const Grant forever = store.Issue(CodeFor("u3"), 0s);
  store.AdvanceClock(3650 * 24h);
  EXPECT_EQ(store.Check("svc", "code", forever.value), GrantState::kValid);
  EXPECT_TRUE(store.Expire(forever.value));
  EXPECT_EQ(store.Check("svc", "code", forever.value), GrantState::kExpired);
  EXPECT_FALSE(store.Expire("no-such-token"));

  const Grant revoked = store.Issue(CodeFor("u4"), 0s);
  EXPECT_TRUE(store.Revoke(revoked.value));
  EXPECT_EQ(store.Check("svc", "code", revoked.value), GrantState::kRevoked);
  // Used, expired and revoked grants stay on record: two for u1 and one each for u2, u3 and u4.
  EXPECT_EQ(store.Grants("svc").size(), 5u);
}

TEST(SandboxStore, AccountsAreFoundByIdOrNameAndReplacedById) {
  TemporaryDirectory directory;
  SandboxStore store(directory.Path());
  store.AddAccount({"svc", "100", "Alice", 10, 20, {}});
  store.AddAccount({"svc", "200", "Bob", 1, 2, {{"country", "fr"}}});
  // Shares id 100 with Alice under another service; ids and names are looked up within one
  // service.
  store.AddAccount({"other", "100", "Carol", 1, 2, {}});
  EXPECT_EQ(store.FindAccount("svc", "Bob")->id, "200");
  EXPECT_EQ(store.FindAccount("svc", "100")->name, "Alice");
  EXPECT_EQ(store.FirstAccount("svc")->name, "Alice");
  EXPECT_FALSE(store.FindAccount("svc", "Carol"));
  // The same service and id replace the entry, so the count stays at 2. The new limit doesn't fit
  // in 32 bits.
  store.AddAccount({"svc", "100", "Alice", 10737418240ull, 20, {}});
  EXPECT_EQ(store.FindAccount("svc", "100")->uploadSizeLimit, 10737418240ull);
  EXPECT_EQ(store.Accounts("svc").size(), 2u);
  EXPECT_EQ(store.Accounts().size(), 3u);
}

TEST(SandboxStore, VideosKeepExactBytesAndSurviveAReopenedDirectory) {
  TemporaryDirectory directory;
  // The explicit length keeps the NUL: 5 + 1 + 4 + 2 + 3 = 15 bytes.
  const std::string content("bytes\0with\r\nnul", 15);
  std::string path;
  std::string id;
  {
    SandboxStore store(directory.Path());
    id = store.NewNumericId(15);
    EXPECT_EQ(id.size(), 15u);
    EXPECT_NE(id.front(), '0');
    StoredVideo video;
    video.service = "svc";
    video.id = id;
    // The newline, equals sign and percent sequence could be mangled by a text format for
    // metadata, so they must come back unchanged.
    video.title = "T\xC3\xADtulo\nline=2";
    video.description = "%20 stays";
    video.metadata["tags"] = "a,b";
    const auto stored = store.AddVideo(video, content);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size, 15u);
    path = stored->filePath;
    // Changes made through the callback have to reach the disk too, as the reopened store is asked
    // for them.
    EXPECT_TRUE(
        store.UpdateVideo("svc", id, [](StoredVideo& v) { v.metadata["privacy"] = "private"; }));
    EXPECT_FALSE(store.UpdateVideo("svc", "missing", [](StoredVideo&) {}));
  }
  // Binary mode keeps the line ending bytes from being translated on reading.
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  EXPECT_EQ(bytes.str(), content);

  SandboxStore reopened(directory.Path());
  const auto video = reopened.FindVideo("svc", id);
  ASSERT_TRUE(video);
  EXPECT_EQ(video->title, "T\xC3\xADtulo\nline=2");
  EXPECT_EQ(video->description, "%20 stays");
  EXPECT_EQ(video->size, 15u);
  EXPECT_EQ(video->filePath, path);
  EXPECT_EQ(video->metadata.at("tags"), "a,b");
  EXPECT_EQ(video->metadata.at("privacy"), "private");
}

}  // namespace
}  // namespace onlineupload::sandbox
