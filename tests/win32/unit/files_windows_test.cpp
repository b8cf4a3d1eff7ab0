// files_windows_test.cpp - upload and temporary files and path splitting by Windows path rules.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"

namespace onlineupload::platform {
namespace {

// Checks reading, writing, deleting and opening of files against the real Windows file system, and
// path splitting on plain strings that touch no disk. The file tests create what they need in the
// temporary directory under names starting with ou-, and delete it once their checks are done.
// After a failed call the tests read LastError at once, before another call can replace the
// number.
std::u16string TempDirectory() {
  wchar_t buffer[MAX_PATH + 1];
  // The length excludes the terminating null, and the path ends in a backslash, so callers append
  // a name directly.
  DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
  return std::u16string(reinterpret_cast<const char16_t*>(buffer), length);
}

// The pointer borrows the string's buffer, so for a temporary such as Path() it may be used only
// within the same full expression.
const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

TEST(WindowsFilesTest, TemporaryFileIsWrittenReadBackAndDeleted) {
  TemporaryFile temporary;
  ASSERT_TRUE(temporary.Create(u"ou-entry"));
  const std::u16string path = temporary.Path();
  // rfind with position 0 can match only at the start, which makes this a prefix test: of
  // "ou-entry" just "ou-" reaches the file name.
  EXPECT_EQ(path.rfind(TempDirectory() + u"ou-", 0), 0u)
      << "GetTempFileName takes three characters";
  ASSERT_TRUE(temporary.Write("<entry/>", 8));
  temporary.Close();

  InputFile file;
  ASSERT_TRUE(file.Open(path));
  uint64_t size = 0;
  ASSERT_TRUE(file.Size(size));
  EXPECT_EQ(size, 8u);
  // Larger than the 8 bytes written, so the read comes back short and got, not a terminator,
  // bounds the text.
  char buffer[16] = {};
  uint32_t got = 0;
  ASSERT_TRUE(file.Read(buffer, sizeof buffer, got));
  EXPECT_EQ(std::string(buffer, got), "<entry/>");
  file.Close();

  TemporaryFile other;
  ASSERT_TRUE(other.Create(u"ou-entry"));
  // The first file still exists here, so the same prefix has to yield a different name.
  EXPECT_NE(other.Path(), path);
  other.Close();
  EXPECT_TRUE(DeleteFileAt(other.Path()));
  EXPECT_TRUE(DeleteFileAt(path));
  EXPECT_FALSE(DeleteFileAt(path));
  EXPECT_EQ(LastError(), static_cast<uint32_t>(kErrorFileNotFound));
}

TEST(WindowsFilesTest, OpenFailuresLeaveTheSystemsErrorNumbers) {
  const std::u16string directory = TempDirectory();
  InputFile file;
  // One InputFile goes through the whole table, so a failed Open must leave it fit for the next.
  // The explicit length 3 keeps the embedded null, which a plain literal would end at.
  const std::vector<std::pair<std::u16string, uint32_t>> cases = {
      {directory + u"ou-missing.mp4", kErrorFileNotFound},
      {directory + u"ou-no-such-dir\\a.mp4", kErrorPathNotFound},
      {directory, kErrorAccessDenied},
      {std::u16string(u"a\0b", 3), 123u},  // ERROR_INVALID_NAME: never a shorter name
      {u"NUL", kErrorFileNotFound},        // a device, not a file
  };
  for (const auto& [path, error] : cases) {
    EXPECT_FALSE(file.Open(path));
    EXPECT_EQ(LastError(), error);
  }

  // A file someone else holds without sharing it for reading.
  TemporaryFile temporary;
  ASSERT_TRUE(temporary.Create(u"ou-"));
  temporary.Close();
  HANDLE exclusive = ::CreateFileW(Wide(temporary.Path()), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(file.Open(temporary.Path()));
  EXPECT_EQ(LastError(), static_cast<uint32_t>(kErrorSharingViolation));
  ::CloseHandle(exclusive);
  // Deleting works only after the exclusive handle is closed, because its share mode of 0 shuts
  // out deletion too.
  EXPECT_TRUE(DeleteFileAt(temporary.Path()));

  // A named pipe with a server waiting is refused at once, not read from.
  HANDLE pipe = ::CreateNamedPipeW(L"\\\\.\\pipe\\ou-files-test", PIPE_ACCESS_OUTBOUND,
                                   PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(file.Open(u"\\\\.\\pipe\\ou-files-test"));
  EXPECT_EQ(LastError(), static_cast<uint32_t>(kErrorFileNotFound));
  ::CloseHandle(pipe);
}

TEST(WindowsFilesTest, PathsOutsideTheAnsiCodePageOpen) {
  // Kanji and accented Latin letters together do not fit a legacy code page such as 1252, so a
  // narrow conversion on the way would miss the file.
  const std::u16string path = TempDirectory() + u"ou-\u6771\u4eac \u00e9t\u00e9.mp4";
  HANDLE created = ::CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(created, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  ::WriteFile(created, "abc", 3, &put, nullptr);
  ::CloseHandle(created);
  InputFile file;
  ASSERT_TRUE(file.Open(path));
  uint64_t size = 0;
  ASSERT_TRUE(file.Size(size));
  EXPECT_EQ(size, 3u);
  file.Close();
  EXPECT_TRUE(DeleteFileAt(path));
}

TEST(WindowsPathTest, SplitAtBackslashSlashAndDrive) {
  struct Case {
    std::u16string path, directory, baseName, extension, fileName;
  };
  // In each row directory, baseName and extension joined give the path again. The last dot counts
  // only behind the last separator: a.b.c splits into a.b and .c, the dot in dir.v2 stays in the
  // directory, and a leading dot starts no extension.
  const std::vector<Case> cases = {
      {u"C:\\Videos\\holiday clip.mp4", u"C:\\Videos\\", u"holiday clip", u".mp4",
       u"holiday clip.mp4"},
      {u"C:clip.MOV", u"C:", u"clip", u".MOV", u"clip.MOV"},
      {u"\\\\server\\share\\a.b.c", u"\\\\server\\share\\", u"a.b", u".c", u"a.b.c"},
      {u"D:/mixed\\dirs/x.mp4", u"D:/mixed\\dirs/", u"x", u".mp4", u"x.mp4"},
      {u"C:\\dir.v2\\noext", u"C:\\dir.v2\\", u"noext", u"", u"noext"},
      {u"C:\\x\\.hidden", u"C:\\x\\", u".hidden", u"", u".hidden"},
      {u"C:\\x\\", u"C:\\x\\", u"", u"", u""},
      {u"clip.mp4", u"", u"clip", u".mp4", u"clip.mp4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.path));
    PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.directory, c.directory);
    EXPECT_EQ(parts.baseName, c.baseName);
    EXPECT_EQ(parts.extension, c.extension);
    EXPECT_EQ(FileNameOfPath(c.path), c.fileName);
  }
}

}  // namespace
}  // namespace onlineupload::platform
