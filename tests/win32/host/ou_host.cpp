// ou_host.cpp - a minimal Windows host of onlineupload.dll for the Wine tests: it loads the DLL,
// finds the exports by name and runs one service's flow, printing what a host would see as
// key=value lines. The address (or page title) the browser reaches after the consent page comes
// on standard input, once the host has printed the consent page's address.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "onlineupload/onlineupload.h"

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

void RunFlow(IOnlineUploader& uploader, CountingSink& sink, const std::string& service,
             const std::wstring& path, const char* title) {
  static wchar_t buffer[16384];
  buffer[0] = 0;
  Print("authorize", std::to_string(uploader.GetAuthorizeUrl(buffer)));
  Print("authorize_url", Utf8(buffer));
  const std::wstring landing = Wide(ReadLine().c_str());
  int32_t signedIn = 0;
  Print("redirect", std::to_string(uploader.HandleRedirect(landing.c_str(), &signedIn)));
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: ou_host DLL SERVICE FILE TITLE\n");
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
  RunFlow(*uploader, sink, service, WideArgument(3), argv[4]);
  releaseUploader(uploader);
  FreeLibrary(library);
  Print("done", "1");
  return 0;
}
