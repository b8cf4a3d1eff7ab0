// token_store_test.cpp - the command's token store: private modes, atomic replacement, damaged
// files reported and left alone, the XDG directory rule.
#include "token_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "failure.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

class TokenStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/token-store-XXXXXX";
    root = mkdtemp(pattern);
    directory = root + "/config/onlineupload";
  }
  void TearDown() override { fs::remove_all(root); }

  static unsigned Mode(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 0777;
  }
  void Write(const std::string& text) {
    fs::create_directories(directory);
    std::ofstream(directory + "/tokens.json") << text;
  }
  std::string Read() const {
    std::ifstream file(directory + "/tokens.json");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::string root;
  std::string directory;
};

TEST_F(TokenStoreTest, KeepsTokensPrivatelyAndReadsThemBack) {
  TokenStore store(directory);
  store.Load();  // no file yet: empty
  EXPECT_FALSE(store.Find("youtube"));
  store.Put("youtube", "1/refresh");
  store.Put("dailymotion", "dm-token");
  store.Save();
  EXPECT_EQ(Mode(directory), 0700u);
  EXPECT_EQ(Mode(store.FilePath()), 0600u);
  EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 1)
      << "no temporary file is left behind";

  TokenStore again(directory);
  again.Load();
  EXPECT_EQ(again.Find("youtube").value_or(""), "1/refresh");
  EXPECT_TRUE(again.Remove("dailymotion"));
  EXPECT_FALSE(again.Remove("dailymotion"));
  again.Save();
  TokenStore third(directory);
  third.Load();
  EXPECT_FALSE(third.Find("dailymotion"));
  EXPECT_TRUE(third.Find("youtube"));
}

TEST_F(TokenStoreTest, NarrowsAnOpenDirectoryOfOurs) {
  fs::create_directories(directory);
  chmod(directory.c_str(), 0755);
  TokenStore store(directory);
  store.Load();
  store.Put("youtube", "t");
  store.Save();
  EXPECT_EQ(Mode(directory), 0700u);
}

TEST_F(TokenStoreTest, ADamagedFileIsReportedAndNeverOverwritten) {
  const char* const damaged[] = {
      "{\"tokens\": {\"youtube\": ",                          // cut short
      "[]",                                                   // not an object
      "{\"version\": 1}",                                     // no tokens
      "{\"tokens\": {\"youtube\": {\"refresh_token\": 5}}}",  // not text
      "{\"tokens\": {\"youtube\": \"plain\"}}",               // not an entry
  };
  for (const char* text : damaged) {
    Write(text);
    TokenStore store(directory);
    try {
      store.Load();
      ADD_FAILURE() << "accepted " << text;
    } catch (const Failure& failure) {
      EXPECT_NE(std::string(failure.what()).find("is damaged"), std::string::npos) << text;
      EXPECT_NE(std::string(failure.what()).find(store.FilePath()), std::string::npos);
    }
    EXPECT_THROW(store.Save(), Failure) << "a store that was not read is not written";
    EXPECT_EQ(Read(), text);
  }
}

// Sets a variable for the scope and puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name(name) {
    const char* old = std::getenv(name);
    if (old != nullptr) previous = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (previous) {
      setenv(name, previous->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  const char* name;
  std::optional<std::string> previous;
};

TEST_F(TokenStoreTest, ARelativeXdgConfigHomeIsIgnored) {
  const ScopedVariable home("HOME", root);
  {
    const ScopedVariable xdg("XDG_CONFIG_HOME", "relative/dir");
    EXPECT_EQ(TokenStore::DefaultDirectory(), root + "/.config/onlineupload");
  }
  const ScopedVariable xdg("XDG_CONFIG_HOME", root + "/xdg");
  EXPECT_EQ(TokenStore::DefaultDirectory(), root + "/xdg/onlineupload");
}

}  // namespace
}  // namespace cli
