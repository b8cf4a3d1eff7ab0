// token_store_test.cpp - the command's token store: private modes, atomic replacement, damaged
// files reported and left alone, stores others could write refused, concurrent savers, the XDG
// directory rule.
#include "token_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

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

  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
      names.insert(entry.path().filename().string());
    return names;
  }
  std::string Refusal(TokenStore& store) {
    try {
      store.Load();
    } catch (const Failure& failure) {
      return failure.what();
    }
    return "";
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
  EXPECT_EQ(Names(), (std::set<std::string>{"tokens.json", "tokens.lock"}))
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

TEST_F(TokenStoreTest, AStoreOthersCouldHaveWrittenIsRefusedWithTheMend) {
  const std::string kept = "{\"tokens\": {\"youtube\": {\"refresh_token\": \"planted\"}}}";
  const std::string file = directory + "/tokens.json";
  const bool asRoot = getuid() == 0;  // only root can give a file to another user
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::vector<std::string> said;  // the path named and how to mend it
  };
  const std::vector<Case> cases = {
      {"file writable by others",
       [&] { chmod(file.c_str(), 0666); },
       {"bad permissions on the token store " + file, "mode 0666", "chmod 600 " + file}},
      {"file writable by the group",
       [&] { chmod(file.c_str(), 0620); },
       {"bad permissions on the token store " + file, "mode 0620", "chmod 600 " + file}},
      {"directory writable by others",
       [&] { chmod(directory.c_str(), 0777); },
       {"bad permissions on the token store's directory " + directory, "chmod 700 " + directory}},
      {"directory writable by the group",
       [&] { chmod(directory.c_str(), 0770); },
       {"the token store's directory " + directory, "mode 0770", "chmod 700 " + directory}},
      {"symbolic link",
       [&] {
         fs::rename(file, root + "/elsewhere.json");
         fs::create_symlink(root + "/elsewhere.json", file);
       },
       {"the token store " + file + " is a symbolic link", "rm " + file}},
      {"a directory in the file's place",
       [&] {
         fs::remove(file);
         fs::create_directory(file);
       },
       {file + " is not a regular file"}},
      {"file of another user",
       [&] { ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0); },
       {"bad owner of the token store " + file, "belongs to user 65534"}},
      {"directory of another user",
       [&] { ASSERT_EQ(chown(directory.c_str(), 65534, 65534), 0); },
       {"bad owner of the token store's directory " + directory, "belongs to user 65534"}},
  };
  for (const Case& c : cases) {
    if (!asRoot && std::string(c.what).find("another user") != std::string::npos) continue;
    fs::remove_all(directory);
    Write(kept);
    chmod(directory.c_str(), 0700);
    chmod(file.c_str(), 0600);
    c.plant();
    TokenStore store(directory);
    const std::string refusal = Refusal(store);
    for (const std::string& text : c.said)
      EXPECT_NE(refusal.find(text), std::string::npos) << c.what << ": " << refusal;
    EXPECT_FALSE(store.Find("youtube")) << c.what;
  }
}

TEST_F(TokenStoreTest, ADirectoryOfAnotherUserIsRefusedForAnyUser) {
  // Root owns "/": for other users it is another user's directory.
  if (getuid() == 0) GTEST_SKIP() << "covered by the case table above for root";
  TokenStore store("/");
  EXPECT_NE(Refusal(store).find("bad owner of the token store's directory /"), std::string::npos);
}

TEST_F(TokenStoreTest, AStoreLargerThanOneMebibyteIsDamaged) {
  const std::string entry = "{\"tokens\": {\"youtube\": {\"refresh_token\": \"t\"}}}";
  for (const size_t size : {size_t{1} << 20, (size_t{1} << 20) + 1}) {
    Write(entry + std::string(size - entry.size(), ' '));
    TokenStore store(directory);
    const std::string refusal = Refusal(store);
    if (size == size_t{1} << 20) {
      EXPECT_EQ(refusal, "") << "1 MiB is still read";
      EXPECT_TRUE(store.Find("youtube"));
    } else {
      EXPECT_NE(refusal.find("is damaged (larger than 1 MiB)"), std::string::npos) << refusal;
    }
  }
}

// Runs body in a child process and returns its exit code.
int InChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(TokenStoreTest, CommandsSavingAtOnceKeepEverySignIn) {
  constexpr int kCommands = 8;
  TokenStore first(directory);
  first.Load();
  first.Put("kept", "from before");
  first.Save();
  // Every command reads the store, then all change and save it at once.
  int loaded[2];
  int go[2];
  ASSERT_EQ(pipe(loaded), 0);
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kCommands; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      close(go[1]);
      TokenStore store(directory);
      store.Load();
      char byte = 0;
      if (write(loaded[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 0) _exit(2);
      store.Put("service" + std::to_string(i), "token" + std::to_string(i));
      try {
        store.Save();
      } catch (const Failure&) {
        _exit(3);
      }
      _exit(0);
    }
    children.push_back(child);
  }
  close(go[0]);
  for (int i = 0; i < kCommands; ++i) {
    char byte = 0;
    ASSERT_EQ(read(loaded[0], &byte, 1), 1);
  }
  close(go[1]);  // all have loaded: go
  for (const pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  close(loaded[0]);
  close(loaded[1]);
  TokenStore after(directory);
  after.Load();
  EXPECT_EQ(after.Find("kept").value_or(""), "from before");
  for (int i = 0; i < kCommands; ++i) {
    EXPECT_EQ(after.Find("service" + std::to_string(i)).value_or("lost"),
              "token" + std::to_string(i));
  }
}

TEST_F(TokenStoreTest, ASaveReplacesTheFileAndAFailedOneLeavesTheOldFileWhole) {
  TokenStore store(directory);
  store.Load();
  store.Put("youtube", "1/old");
  store.Save();
  const std::string before = Read();
  struct stat old {};
  ASSERT_EQ(stat(store.FilePath().c_str(), &old), 0);
  std::ifstream reader(store.FilePath());  // a command reading the store meanwhile

  store.Put("dailymotion", "dm");
  store.Save();
  struct stat now {};
  ASSERT_EQ(stat(store.FilePath().c_str(), &now), 0);
  EXPECT_NE(now.st_ino, old.st_ino) << "a new file took the old one's name";
  std::stringstream seen;
  seen << reader.rdbuf();
  EXPECT_EQ(seen.str(), before) << "the reader still sees the whole old file";

  // A disk that fills up during the save: the write fails past the first bytes.
  const std::string saved = Read();
  const int code = InChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit small{16, 16};
    setrlimit(RLIMIT_FSIZE, &small);
    TokenStore full(directory);
    full.Load();
    full.Put("vimeo", std::string(4096, 'v'));
    try {
      full.Save();
    } catch (const Failure& failure) {
      return std::string(failure.what()).find("cannot write") != std::string::npos ? 3 : 4;
    }
    return 0;
  });
  EXPECT_EQ(code, 3) << "the failed save was reported";
  EXPECT_EQ(Read(), saved) << "the old file is whole";
  EXPECT_EQ(Names(), (std::set<std::string>{"tokens.json", "tokens.lock"}));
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
