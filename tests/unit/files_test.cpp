// files_test.cpp - reading files, temporary files, the error numbers left behind, path splitting.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "support/named_pipe.h"

namespace onlineupload::platform {
namespace {

// Creates real files in a fresh directory to check reading, writing, deletion and the error number
// each failure leaves, then checks path splitting on plain texts. FilesTest points TMPDIR at that
// directory, so files from TemporaryFile land there, and afterwards restores the variable and
// removes the directory. Error numbers are kept per thread, so LastError has to be asked on the
// thread that made the failing call. Paths are UTF-16 in the interface and UTF-8 on disk, hence
// the conversions here.
std::u16string Wide(const std::string& utf8) { return ConvertUtf8ToWide(utf8); }
std::string Utf8(const std::u16string& wide) { return ConvertWideToUtf8(wide); }

// Points TMPDIR at a fresh directory for one test and removes what the test left there.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* previous = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the pointer. The optional stays empty when TMPDIR
    // was unset, so TearDown can tell that from an empty value.
    if (previous != nullptr) savedTmpdir = previous;
    // A writable array, because mkdtemp replaces the six X characters in place.
    char pattern[] = "/tmp/ou-files-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
    // The trailing slash tests the joining of directory and name: the first test expects exactly
    // one slash between them.
    setenv("TMPDIR", (directory + "/").c_str(), 1);
  }

  void TearDown() override {
    if (savedTmpdir)
      setenv("TMPDIR", savedTmpdir->c_str(), 1);
    else
      unsetenv("TMPDIR");
    std::string command = "rm -rf '" + directory + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

  // The file outlives the TemporaryFile object: callers open, lock or delete it through the
  // returned path after the object is gone.
  std::u16string WriteTemporary(const std::u16string& prefix, const std::string& content) {
    TemporaryFile file;
    EXPECT_TRUE(file.Create(prefix));
    EXPECT_TRUE(file.Write(content.data(), static_cast<uint32_t>(content.size())));
    file.Close();
    return file.Path();
  }

  // Has no trailing slash, unlike the TMPDIR value, so tests append "/name".
  std::string directory;
  std::optional<std::string> savedTmpdir;
};

TEST_F(FilesTest, TemporaryFileIsPrivateUniqueAndReadableBack) {
  TemporaryFile first;
  ASSERT_TRUE(first.Create(u"ou-entry-"));
  const std::string path = Utf8(first.Path());
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(path.rfind(directory + "/ou-entry-", 0), 0u) << path;
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const std::string content = "<entry>\r\n" + std::string(100000, 'x') + "</entry>";
  ASSERT_TRUE(first.Write(content.data(), static_cast<uint32_t>(content.size())));
  ASSERT_TRUE(first.Write("", 0));
  first.Close();
  // Closing ends writing but not the file: the path still answers and is opened for reading below.
  EXPECT_FALSE(first.Write("x", 1));
  EXPECT_EQ(LastError(), 6u);

  TemporaryFile second;
  ASSERT_TRUE(second.Create(u"ou-entry-"));
  EXPECT_NE(second.Path(), first.Path());

  InputFile input;
  ASSERT_TRUE(input.Open(first.Path()));
  EXPECT_TRUE(input.IsOpen());
  uint64_t size = 0;
  ASSERT_TRUE(input.Size(size));
  EXPECT_EQ(size, content.size());
  std::string readBack;
  std::vector<char> block(4096);
  uint32_t got = 0;
  // A block shorter than asked for ends the loop. The content has 9 + 100000 + 8 = 100017 bytes,
  // so 24 full blocks are followed by one of 1713.
  do {
    ASSERT_TRUE(input.Read(block.data(), static_cast<uint32_t>(block.size()), got));
    readBack.append(block.data(), got);
  } while (got == block.size());
  EXPECT_EQ(readBack, content);
  EXPECT_TRUE(input.Read(block.data(), 16, got));
  EXPECT_EQ(got, 0u) << "at the end of the file a read succeeds with nothing";
  input.Close();
  EXPECT_FALSE(input.IsOpen());
  EXPECT_FALSE(input.Size(size));
}

TEST_F(FilesTest, WidePathsAreUtf8OnDisk) {
  std::u16string path = WriteTemporary(u"vid\u00e9o-\U0001F600-", "abc");
  std::string onDisk = Utf8(path);
  EXPECT_NE(onDisk.find("vid\xC3\xA9o-\xF0\x9F\x98\x80-"), std::string::npos);
  EXPECT_EQ(access(onDisk.c_str(), R_OK), 0);
  InputFile input;
  EXPECT_TRUE(input.Open(path));
}

TEST_F(FilesTest, TemporaryDirectoryDefaultsToTmp) {
  // Without TMPDIR the file lands outside the directory that TearDown removes, so this test
  // deletes it itself.
  unsetenv("TMPDIR");
  TemporaryFile file;
  ASSERT_TRUE(file.Create(u"ou-default-"));
  std::string path = Utf8(file.Path());
  EXPECT_EQ(path.rfind("/tmp/ou-default-", 0), 0u) << path;
  EXPECT_TRUE(DeleteFileAt(file.Path()));
}

TEST_F(FilesTest, FailuresLeaveTheWindowsErrorNumber) {
  std::u16string file = WriteTemporary(u"plain-", "x");
  // A missing last component is a file not found, but a missing directory on the way, or a regular
  // file used as one, is a path not found. A directory that exists is refused as access denied.
  const std::vector<std::pair<std::u16string, uint32_t>> cases = {
      {Wide(directory + "/missing.mp4"), kErrorFileNotFound},
      {Wide(directory + "/no-such-dir/a.mp4"), kErrorPathNotFound},
      {file + u"/a.mp4", kErrorPathNotFound},
      {Wide(directory), kErrorAccessDenied},
      {u"", kErrorPathNotFound},
      // A device opens, but is no file to upload: refused like a missing file.
      {u"/dev/null", kErrorFileNotFound},
  };
  for (const auto& [path, error] : cases) {
    SCOPED_TRACE(Utf8(path));
    InputFile input;
    // Cleared so that a number left by the previous case cannot pass for this one's.
    SetLastError(0);
    EXPECT_FALSE(input.Open(path));
    EXPECT_FALSE(input.IsOpen());
    EXPECT_EQ(LastError(), error);
  }
  setenv("TMPDIR", (directory + "/no-such-dir").c_str(), 1);
  TemporaryFile temporary;
  EXPECT_FALSE(temporary.Create(u"x"));
  EXPECT_EQ(LastError(), kErrorPathNotFound);
}

TEST_F(FilesTest, ANamedPipeWithoutWriterIsRefusedAtOnce) {
  testing::NamedPipe pipe(directory + "/pipe.mp4");
  // Opening a pipe for reading normally blocks until a writer comes, so the call runs on its own
  // thread and the wait ends after 5 seconds. The error number is fetched inside the task because
  // this thread would see only its own.
  auto opening = std::async(std::launch::async, [&] {
    InputFile input;
    SetLastError(0);
    const bool opened = input.Open(Wide(pipe.Path()));
    return std::make_pair(opened, LastError());
  });
  if (opening.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    // The future's destructor waits for the task, so a blocked open has to be released first or
    // the failure would hang the test run.
    pipe.ReleaseWaitingReader();
    FAIL() << "opening a pipe without a writer blocked";
  }
  const auto [opened, error] = opening.get();
  EXPECT_FALSE(opened);
  EXPECT_EQ(error, kErrorFileNotFound);
}

TEST_F(FilesTest, UnreadableFileIsAccessDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files whatever their mode";
  std::u16string file = WriteTemporary(u"locked-", "x");
  // Mode 0 does not hinder TearDown, since removing a file depends on the permissions of its
  // directory.
  ASSERT_EQ(chmod(Utf8(file).c_str(), 0), 0);
  InputFile input;
  EXPECT_FALSE(input.Open(file));
  EXPECT_EQ(LastError(), kErrorAccessDenied);
}

TEST_F(FilesTest, DeleteRemovesTheFileAndReportsAMissingOne) {
  std::u16string file = WriteTemporary(u"gone-", "x");
  EXPECT_TRUE(DeleteFileAt(file));
  InputFile input;
  EXPECT_FALSE(input.Open(file));
  EXPECT_EQ(LastError(), kErrorFileNotFound);
  EXPECT_FALSE(DeleteFileAt(file));
  EXPECT_EQ(LastError(), kErrorFileNotFound);
}

TEST(LastErrorTest, EachThreadHasItsOwn) {
  SetLastError(kErrorTimeout);
  // Starts at 1 so that the expected 0 must have been read by the other thread, whose own number
  // is still unset.
  uint32_t seenByOther = 1;
  std::thread([&] {
    seenByOther = LastError();
    SetLastError(kErrorCannotConnect);
  }).join();
  EXPECT_EQ(seenByOther, 0u);
  EXPECT_EQ(LastError(), kErrorTimeout);
  // The status holds 0x8007 in its upper half and the error number, here 0x2EE2, in its lower
  // half.
  EXPECT_EQ(LastErrorStatus(), static_cast<int32_t>(0x80072EE2u));
}

struct SplitCase {
  // The directory keeps its final slash and the extension its dot, so the three parts joined give
  // the path again.
  std::u16string path, directory, baseName, extension;
};

// Like the Windows splitter for '/'-separated paths, except that a name starting with dots is a
// hidden file's whole name rather than an extension.
TEST(SplitPathTest, DirectoryBaseNameAndExtension) {
  // The last dot of the last component splits it: archive.tar.gz gives .gz, and the dot in /a.b/c
  // is ignored. Leading dots do not count, so .profile stays whole while .hidden.txt still gives
  // .txt.
  const std::vector<SplitCase> cases = {
      {u"/home/u/video.mp4", u"/home/u/", u"video", u".mp4"},
      {u"video.mp4", u"", u"video", u".mp4"},
      {u"video", u"", u"video", u""},
      {u"archive.tar.gz", u"", u"archive.tar", u".gz"},
      {u"/a.b/c", u"/a.b/", u"c", u""},
      {u"dir.d/", u"dir.d/", u"", u""},
      {u"name.", u"", u"name", u"."},
      {u".profile", u"", u".profile", u""},
      {u"/x/.hidden.txt", u"/x/", u".hidden", u".txt"},
      {u"..", u"", u"..", u""},
      {u"/", u"/", u"", u""},
      {u"", u"", u"", u""},
      {u"/m/clip \u00e9t\u00e9.MOV", u"/m/", u"clip \u00e9t\u00e9", u".MOV"},
  };
  for (const SplitCase& test : cases) {
    SCOPED_TRACE(Utf8(test.path));
    PathParts parts = SplitPath(test.path);
    EXPECT_EQ(parts.directory, test.directory);
    EXPECT_EQ(parts.baseName, test.baseName);
    EXPECT_EQ(parts.extension, test.extension);
  }
}

// The name a file part carries: the last "/"-separated component; a backslash is an ordinary
// character of a POSIX file name.
TEST(FileNameOfPathTest, LastComponentOnly) {
  // A path that ends in a slash has an empty name, and one without a slash is returned whole.
  const std::vector<std::pair<std::u16string, std::u16string>> cases = {
      {u"/home/ann/Videos/holiday clip.mp4", u"holiday clip.mp4"},
      {u"clip.mp4", u"clip.mp4"},
      {u"./clip.mp4", u"clip.mp4"},
      {u"/clip.mp4", u"clip.mp4"},
      {u"a//b.mp4", u"b.mp4"},
      {u"/home/ann/dir/", u""},
      {u"", u""},
      {u"C:\\Users\\ann\\clip.mp4", u"C:\\Users\\ann\\clip.mp4"},
      {u"/m/\u6771\u4eac \u00e9t\u00e9.MOV", u"\u6771\u4eac \u00e9t\u00e9.MOV"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(FileNameOfPath(path), name) << Utf8(path);
}

}  // namespace
}  // namespace onlineupload::platform
