// vimeo_processes_test.cpp - two Vimeo uploader processes signing in within the same second
// against one sandbox: both are accepted, because their nonces differ.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "support/sandbox_fixture.h"

namespace onlineupload {
namespace {

// A child process whose stdin and stdout are pipes to the test.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& arguments) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    // argv only borrows the strings' storage, so the arguments must stay alive until execv has
    // run. execv finds the end of the list by the null pointer added last.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
      // From here on the child reads the test's lines as its stdin and writes its own to the test
      // as its stdout.
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      close(toChild[1]);
      close(fromChild[0]);
      execv(argv[0], argv.data());
      // Reached only when execv fails. _exit skips the exit handlers and the stdio buffers that
      // fork copied from the test process, so the test's pending output is not printed twice.
      _exit(127);
    }
    // The parent gives up the child's ends. If it kept the write end of fromChild, ReadLine would
    // never see end of file after the child has ended.
    close(toChild[0]);
    close(fromChild[1]);
    input = fdopen(toChild[1], "w");
    output = fdopen(fromChild[0], "r");
  }
  // A child still running at this point is killed and then reaped, so that no zombie stays behind.
  // After Wait, pid is -1 and this step is skipped.
  ~ChildProcess() {
    if (input) fclose(input);
    if (output) fclose(output);
    if (pid > 0) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
      }
    }
  }
  bool Started() const { return pid > 0 && input && output; }

  // Blocks until the child has printed a line. End of file and an empty line both come back as "".
  std::string ReadLine() {
    char line[4096];
    if (fgets(line, sizeof line, output) == nullptr) return "";
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  void WriteLine(const std::string& text) {
    fputs((text + "\n").c_str(), input);
    // A stream on a pipe is buffered, so without the flush the line could stay here while the
    // child waits for it.
    fflush(input);
  }
  // Returns the exit code, or -1 for a child ended by a signal. Clearing pid keeps the destructor
  // from waiting again.
  int Wait() {
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid = -1;
  FILE* input = nullptr;
  FILE* output = nullptr;
};

// The value of one field of an OAuth Authorization header.
std::string HeaderField(const sandbox::Request& request, const std::string& name) {
  const std::string* header = request.Find("Authorization");
  if (header == nullptr) return "";
  const size_t start = header->find(name + "=\"");
  if (start == std::string::npos) return "";
  // Skips the name and the two characters =" after it: for oauth_nonce="1eb" the value starts 11 +
  // 2 = 13 characters after the start of the name.
  const size_t value = start + name.size() + 2;
  return header->substr(value, header->find('"', value) - value);
}

class VimeoProcessesTest : public testing::SandboxTest {
 protected:
  // Starts two sign-in processes on the same calendar second, each with its extra arguments;
  // returns what each printed at the end.
  std::vector<std::string> SignInTwice(const std::vector<std::string>& extra) {
    // Read once and handed to both processes, so that their timestamps agree however long the
    // starts take.
    const std::string second =
        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count());
    std::vector<std::string> arguments = {VIMEO_SIGN_IN_PROCESS, second};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    ChildProcess first(arguments), other(arguments);
    EXPECT_TRUE(first.Started() && other.Started());
    // Both lines are read before either consent is answered, so the two sign-ins overlap instead
    // of running one after the other.
    const std::string firstUrl = first.ReadLine();
    const std::string otherUrl = other.ReadLine();
    std::vector<std::string> results;
    for (auto [child, url] : {std::pair{&first, firstUrl}, std::pair{&other, otherUrl}}) {
      const std::string next = Sandbox().FollowConsent(url, true);
      // If the consent led nowhere, the child still gets a line to read instead of waiting for
      // one.
      child->WriteLine(next.empty() ? "about:blank" : next);
      results.push_back(child->ReadLine());
      EXPECT_EQ(child->Wait(), 0);
    }
    tokenRequests.clear();
    for (const sandbox::Request& request : Sandbox().RequestsTo("vimeo.com")) {
      if (request.path == "/oauth/request_token") tokenRequests.push_back(request);
    }
    EXPECT_EQ(tokenRequests.size(), 2u);
    if (tokenRequests.size() == 2) {
      // Equal timestamps leave the nonce as the part that can tell the two requests apart.
      EXPECT_EQ(HeaderField(tokenRequests[0], "oauth_timestamp"), second);
      EXPECT_EQ(HeaderField(tokenRequests[1], "oauth_timestamp"), second);
    }
    return results;
  }

  std::vector<sandbox::Request> tokenRequests;
};

TEST_F(VimeoProcessesTest, TwoProcessesSigningInWithinTheSameSecondAreBothAccepted) {
  const std::vector<std::string> results = SignInTwice({});
  EXPECT_EQ(results, (std::vector<std::string>{"1 1 1 524288000", "1 1 1 524288000"}));
  ASSERT_EQ(tokenRequests.size(), 2u);
  EXPECT_NE(HeaderField(tokenRequests[0], "oauth_nonce"),
            HeaderField(tokenRequests[1], "oauth_nonce"));
}

// What a counter that every process starts at the same value would do: the second process's
// request token is refused as a replay.
TEST_F(VimeoProcessesTest, ProcessesStartingTheirCounterAlikeCollide) {
  const std::vector<std::string> results = SignInTwice({"0"});
  ASSERT_EQ(tokenRequests.size(), 2u);
  EXPECT_EQ(HeaderField(tokenRequests[0], "oauth_nonce"),
            HeaderField(tokenRequests[1], "oauth_nonce"));
  ASSERT_EQ(results.size(), 2u);
  // Which process reaches the service first is not fixed, so either may win. The comparison of the
  // two outcomes fails when both sign in and also when neither does.
  EXPECT_NE(results[0] == "1 1 1 524288000", results[1] == "1 1 1 524288000")
      << "exactly one of the two signs in: " << results[0] << " / " << results[1];
}

}  // namespace
}  // namespace onlineupload
