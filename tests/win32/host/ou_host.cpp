// ou_host.cpp - a minimal Windows host of onlineupload.dll for the Wine tests: it loads the DLL,
// finds the exports by name and runs one service's flow, printing what a host would see as
// key=value lines. The address (or page title) the browser reaches after the consent page comes
// on standard input, once the host has printed the consent page's address. With
// --loopback-sign-in it signs in through the uploader's loopback listener instead, playing the
// browser's visits to 127.0.0.1 itself.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "onlineupload/onlineupload.h"
#include "support/loopback_client.h"

namespace {

using CreateFunction = IOnlineUploader* (*)(UploadProgress*);
using ReleaseFunction = void (*)(IOnlineUploader*);

std::string Utf8(const wchar_t* text) {
  if (text == nullptr || *text == 0) return {};
  int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
  out.resize(static_cast<size_t>(length - 1));
  return out;
}

std::wstring Wide(const char* utf8) {
  int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::wstring out(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), length);
  out.resize(static_cast<size_t>(length - 1));
  return out;
}

// An argument as the system keeps it: the C runtime's narrow ones lose what the code page cannot
// hold, and a file's name may hold any character.
std::wstring WideArgument(int index) {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::wstring argument = arguments != nullptr && index < count ? arguments[index] : L"";
  LocalFree(arguments);
  return argument;
}

void Print(const char* key, const std::string& value) {
  std::printf("%s=%s\n", key, value.c_str());
  std::fflush(stdout);
}

// Counts what arrives; the upload thread writes, the host reads after WaitForUpload.
class CountingSink : public UploadProgress {
 public:
  unsigned events[52] = {};
  unsigned fileBegins = 0, progressReports = 0, fileEnds = 0, completions = 0;
  uint32_t lastSent = 0, lastSize = 0, lastTotal = 0;
  OU_STATUS fileResult = 1, completeResult = 1;
  std::string connectedTo;

  void OU_CALL OnResolvingName(void*) override { ++events[10]; }
  void OU_CALL OnNameResolved(void*) override { ++events[11]; }
  void OU_CALL OnConnectingToServer(void*) override { ++events[20]; }
  void OU_CALL OnConnectedToServer(void* info) override {
    ++events[21];
    if (info != nullptr) connectedTo = static_cast<const char*>(info);
  }
  void OU_CALL OnSendingRequest() override { ++events[30]; }
  void OU_CALL OnRequestSent(uint32_t) override { ++events[31]; }
  void OU_CALL OnReceivingResponse() override { ++events[40]; }
  void OU_CALL OnResponseReceived(uint32_t) override { ++events[41]; }
  void OU_CALL OnClosingConnection() override { ++events[50]; }
  void OU_CALL OnConnectionClosed() override { ++events[51]; }
  void OU_CALL OnFileBegin(const OU_WCHAR*) override { ++fileBegins; }
  void OU_CALL OnFileProgress(const OU_WCHAR*, uint32_t sent, uint32_t size, uint32_t, uint32_t,
                              uint32_t total, uint32_t, uint32_t) override {
    ++progressReports;
    lastSent = sent;
    lastSize = size;
    lastTotal = total;
  }
  void OU_CALL OnFileEnd(const OU_WCHAR*, OU_STATUS result) override {
    ++fileEnds;
    fileResult = result;
  }
  bool OU_CALL IsCancelled() override { return false; }
  void OU_CALL ReservedNotification1(void*) override {}
  void OU_CALL ReservedNotification2(void*) override {}
  void OU_CALL OnUploadComplete(OU_STATUS result) override {
    ++completions;
    completeResult = result;
  }
};

std::string Hex(OU_STATUS status) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(status));
  return text;
}

std::string ReadLine() {
  char line[8192];
  if (std::fgets(line, sizeof line, stdin) == nullptr) return {};
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Dailymotion's privacy is its "private" flag; the others take a word.
const wchar_t* PrivacyFor(const std::string& service) {
  return service == "DailyMo" ? L"false" : L"public";
}

using onlineupload::testing::ConnectsTo;
using onlineupload::testing::GetFromLoopback;
using onlineupload::testing::LoopbackReply;

// The port of a start address http://127.0.0.1:PORT/sign-in; 0 for any other address.
uint16_t StartAddressPort(const std::string& address) {
  const std::string origin = "http://127.0.0.1:";
  const size_t end = address.find('/', origin.size());
  if (address.rfind(origin, 0) != 0 || end == std::string::npos ||
      address.substr(end) != "/sign-in")
    return 0;
  return static_cast<uint16_t>(std::strtoul(address.substr(origin.size()).c_str(), nullptr, 10));
}

// The browser's part of a sign-in through the listener on port: the start address sends it to the
// service (printed as "authorization"), the address it lands on after the consent page (read from
// standard input) is visited on the listener, and the host polls HandleRedirect with no address.
OU_FLAG SignInThroughListener(IOnlineUploader& uploader, uint16_t port, int32_t* signedIn) {
  const LoopbackReply start = GetFromLoopback(port, "/sign-in");
  Print("authorization", start.Header("Location"));
  const std::string landing = ReadLine();
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);
  if (landing.rfind(origin + "/", 0) != 0) return 0;
  Print("landing_status",
        std::to_string(GetFromLoopback(port, landing.substr(origin.size())).status));
  for (int i = 0; i < 100; ++i) {
    if (uploader.HandleRedirect(L"", signedIn) == 1) return 1;
    Sleep(50);
  }
  return 0;
}

void RunFlow(IOnlineUploader& uploader, CountingSink& sink, const std::string& service,
             const std::wstring& path, const char* title) {
  static wchar_t buffer[16384];
  buffer[0] = 0;
  Print("authorize", std::to_string(uploader.GetAuthorizeUrl(buffer)));
  Print("authorize_url", Utf8(buffer));
  int32_t signedIn = 0;
  // A start address on the uploader's loopback listener: the host plays the system browser.
  if (const uint16_t port = StartAddressPort(Utf8(buffer)); port != 0) {
    Print("redirect", std::to_string(SignInThroughListener(uploader, port, &signedIn)));
  } else {
    const std::wstring landing = Wide(ReadLine().c_str());
    Print("redirect", std::to_string(uploader.HandleRedirect(landing.c_str(), &signedIn)));
  }
  Print("signed_in", std::to_string(signedIn));

  double maxBytes = 0, maxSeconds = 0;
  Print("limits", std::to_string(uploader.GetUploadLimits(&maxBytes, &maxSeconds)));
  char number[64];
  std::snprintf(number, sizeof number, "%.0f", maxBytes);
  Print("max_bytes", number);
  std::snprintf(number, sizeof number, "%.0f", maxSeconds);
  Print("max_seconds", number);

  std::wstring category;
  Print("categories", Hex(uploader.LoadCategories()));
  const int32_t count = uploader.GetCategoryCount();
  Print("category_count", std::to_string(count));
  if (count > 0 && uploader.GetCategoryId(0, buffer) == 0) {
    category = buffer;
    Print("category_id", Utf8(buffer));
  }

  const OU_WCHAR* playlistId = nullptr;
  const OU_FLAG created =
      uploader.CreatePlaylist(L"Wine playlist", L"made by the host", &playlistId);
  Print("playlist", std::to_string(created));
  std::wstring playlist;
  if (created && playlistId != nullptr) {
    playlist = playlistId;
    Print("playlist_id", Utf8(playlistId));
  }

  const std::wstring wideTitle = Wide(title);
  Print("upload",
        std::to_string(uploader.Upload(wideTitle.c_str(), L"Sent from Wine", L"wine,test",
                                       category.c_str(), PrivacyFor(service), path.c_str())));
  Print("wait", Hex(uploader.WaitForUpload()));
  Print("complete", std::to_string(sink.completions) + " " + Hex(sink.completeResult));
  Print("file", std::to_string(sink.fileBegins) + " " + std::to_string(sink.fileEnds) + " " +
                    Hex(sink.fileResult));
  Print("progress", std::to_string(sink.progressReports) + " " + std::to_string(sink.lastSent) +
                        "/" + std::to_string(sink.lastSize) + " of " +
                        std::to_string(sink.lastTotal));
  std::string events;
  for (unsigned event : {10, 11, 20, 21, 30, 31, 40, 41, 50, 51}) {
    if (sink.events[event] > 0) events += (events.empty() ? "" : ",") + std::to_string(event);
  }
  Print("events", events);
  Print("connected_to", sink.connectedTo);
  Print("http_status", std::to_string(uploader.GetUploadHttpStatus()));
  static char response[65536];
  uint32_t size = sizeof response;
  response[0] = 0;
  uploader.GetResponse(response, &size);
  std::string answer(response);
  for (char& c : answer) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  Print("response", answer);
  buffer[0] = 0;
  uploader.GetVideoUrl(buffer);
  const std::string videoUrl = Utf8(buffer);
  Print("video_url", videoUrl);

  // A watch page's address ends with the video's id, which is what a playlist takes.
  const std::string watch = "watch?v=";
  const size_t id = videoUrl.find(watch);
  if (!playlist.empty() && id != std::string::npos) {
    const std::string videoId = videoUrl.substr(id + watch.size());
    Print("video_id", videoId);
    Print("added",
          std::to_string(uploader.AddToPlaylist(Wide(videoId.c_str()).c_str(), playlist.c_str())));
  }
}

// What a host does on its next start: a new uploader signs in with the token the last one gave
// to keep (nothing is printed where there is none to keep).
void RestoreSignIn(IOnlineUploader& signedIn, CreateFunction create, ReleaseFunction release) {
  const OU_WCHAR* kept = signedIn.GetRefreshToken();
  if (kept == nullptr || *kept == 0) return;
  const std::wstring token = kept;
  CountingSink sink;
  IOnlineUploader* next = create(&sink);
  if (next == nullptr) return;
  Print("restored", std::to_string(next->SetRefreshToken(token.c_str())));
  double maxBytes = 0, maxSeconds = 0;
  Print("restored_limits", std::to_string(next->GetUploadLimits(&maxBytes, &maxSeconds)));
  release(next);
}

// Where the value of the query field name starts and ends in target; npos twice when absent.
std::pair<size_t, size_t> FieldValueSpan(const std::string& target, const std::string& name) {
  size_t start = target.find("?" + name + "=");
  if (start == std::string::npos) start = target.find("&" + name + "=");
  if (start == std::string::npos) return {std::string::npos, std::string::npos};
  start += name.size() + 2;
  return {start, std::min(target.find('&', start), target.size())};
}

std::string FieldValue(const std::string& target, const std::string& name) {
  const auto [start, end] = FieldValueSpan(target, name);
  return start == std::string::npos ? std::string() : target.substr(start, end - start);
}

std::string WithField(const std::string& target, const std::string& name,
                      const std::string& value) {
  const auto [start, end] = FieldValueSpan(target, name);
  if (start == std::string::npos) return target;
  return target.substr(0, start) + value + target.substr(end);
}

// The status and the page of an answer, on one line; 0 when nothing answered.
std::string Answered(const LoopbackReply& reply) {
  std::string text = std::to_string(reply.status) + " " + reply.body;
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

// The sign-in a host using the system browser sees: the start address, a redirect that is not
// this sign-in's, the service's redirect and a later one, each answered by the listener while the
// host asks HandleRedirect with no address. Returns the port of a fresh sign-in's listener, left
// listening for the release to close; 0 when none.
uint16_t RunLoopbackSignIn(IOnlineUploader& uploader) {
  static wchar_t buffer[16384];
  buffer[0] = 0;
  Print("authorize", std::to_string(uploader.GetAuthorizeUrl(buffer)));
  Print("authorize_url", Utf8(buffer));
  const uint16_t port = StartAddressPort(Utf8(buffer));
  if (port == 0) return 0;
  Print("loopback_only",
        std::to_string(ConnectsTo("127.0.0.1", port) && !ConnectsTo("127.0.0.2", port) &&
                       !ConnectsTo("::1", port)));
  const LoopbackReply start = GetFromLoopback(port, "/sign-in");
  Print("start_status", std::to_string(start.status));
  Print("authorization", start.Header("Location"));

  // Where the browser lands after Allow: the listener's redirect address with a code and state.
  const std::string landing = ReadLine();
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);
  if (landing.rfind(origin + "/", 0) != 0) return 0;
  const std::string target = landing.substr(origin.size());
  std::string state = FieldValue(target, "state");
  if (state.empty()) return 0;
  state[0] = state[0] == 'A' ? 'B' : 'A';
  Print("wrong_state", Answered(GetFromLoopback(port, WithField(target, "state", state))));
  int32_t signedIn = 0;
  Print("waiting", std::to_string(uploader.HandleRedirect(L"", &signedIn)));
  Print("right_state", Answered(GetFromLoopback(port, target)));
  // With its right state but a code the service never gave: taken instead, no sign-in follows.
  Print("second", Answered(GetFromLoopback(port, WithField(target, "code", "not-a-code"))));
  Print("redirect", std::to_string(uploader.HandleRedirect(L"", &signedIn)));
  Print("signed_in", std::to_string(signedIn));

  buffer[0] = 0;
  uploader.GetAuthorizeUrl(buffer);
  const uint16_t fresh = StartAddressPort(Utf8(buffer));
  Print("fresh_listening", std::to_string(fresh != 0 && ConnectsTo("127.0.0.1", fresh)));
  return fresh;
}

}  // namespace

int main(int argc, char** argv) {
  const bool loopbackSignIn = argc == 4 && std::strcmp(argv[3], "--loopback-sign-in") == 0;
  if (argc != 5 && !loopbackSignIn) {
    std::fprintf(stderr,
                 "usage: ou_host DLL SERVICE FILE TITLE | DLL SERVICE --loopback-sign-in\n");
    return 2;
  }
  const std::wstring dll = Wide(argv[1]);
  HMODULE library = LoadLibraryW(dll.c_str());
  if (library == nullptr) {
    std::fprintf(stderr, "cannot load %s: error %lu\n", argv[1], GetLastError());
    return 1;
  }
  const std::string service = argv[2];
  const std::string create = "Create" + service + "Uploader";
  const std::string release = "Release" + service + "Uploader";
  // Through void*: FARPROC names no real signature.
  auto createUploader = reinterpret_cast<CreateFunction>(
      reinterpret_cast<void*>(GetProcAddress(library, create.c_str())));
  auto releaseUploader = reinterpret_cast<ReleaseFunction>(
      reinterpret_cast<void*>(GetProcAddress(library, release.c_str())));
  if (createUploader == nullptr || releaseUploader == nullptr) {
    std::fprintf(stderr, "no export %s / %s\n", create.c_str(), release.c_str());
    return 1;
  }
  CountingSink sink;
  IOnlineUploader* uploader = createUploader(&sink);
  if (uploader == nullptr) return 1;
  if (loopbackSignIn) {
    const uint16_t port = RunLoopbackSignIn(*uploader);
    releaseUploader(uploader);
    Print("after_release", std::to_string(port != 0 && ConnectsTo("127.0.0.1", port)));
  } else {
    RunFlow(*uploader, sink, service, WideArgument(3), argv[4]);
    RestoreSignIn(*uploader, createUploader, releaseUploader);
    releaseUploader(uploader);
  }
  FreeLibrary(library);
  Print("done", "1");
  return 0;
}
