// upload_host.cpp - onlineupload-bench-host: a host of the library for the benchmark. It signs in
// Facebook or Vimeo uploaders through the exported interface (the browser part done with libcurl
// against the sandbox), uploads one file with each of them at once and prints what it took.
#include <curl/curl.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "onlineupload/onlineupload.h"
#include "quiet_progress.h"

namespace {

using Clock = std::chrono::steady_clock;

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }
const OU_WCHAR* Abi(const std::u16string& text) { return text.c_str(); }

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ThreadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long PeakRssKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class BenchSink final : public QuietProgress {
 public:
  explicit BenchSink(const std::atomic<bool>& cancel) : cancel(cancel) {}
  // The last answer bytes of the upload itself: what follows until the completion is the
  // service's publication work (Vimeo's follow-up calls), which curl does not do.
  void OnResponseReceived(uint32_t) override {
    answeredAt = Clock::now();
    answeredCpu = ThreadCpuSeconds();
  }
  bool IsCancelled() override { return cancel.load(); }
  void OnUploadComplete(OU_STATUS) override {
    if (answeredCpu < 0) return;
    finishSeconds = Seconds(Clock::now() - answeredAt);
    finishCpu = ThreadCpuSeconds() - answeredCpu;
  }

  double finishSeconds = 0;
  double finishCpu = 0;

 private:
  const std::atomic<bool>& cancel;
  Clock::time_point answeredAt{};
  double answeredCpu = -1;
};

// The browser of a real host: fetches a page with the same connect-to and CA settings the
// library uses.
class Browser {
 public:
  Browser() : easy(curl_easy_init()) {
    const char* connectTo = std::getenv("ONLINEUPLOAD_CONNECT_TO");
    std::string entries = connectTo ? connectTo : "";
    size_t begin = 0;
    while (begin < entries.size()) {
      size_t end = entries.find(',', begin);
      if (end == std::string::npos) end = entries.size();
      list = curl_slist_append(list, entries.substr(begin, end - begin).c_str());
      begin = end + 1;
    }
    if (const char* ca = std::getenv("ONLINEUPLOAD_CA_BUNDLE")) caBundle = ca;
  }
  ~Browser() {
    curl_slist_free_all(list);
    curl_easy_cleanup(easy);
  }

  // The page's body, and the Location of a redirect.
  bool Get(const std::string& url, std::string& body, std::string& location) {
    body.clear();
    location.clear();
    curl_easy_reset(easy);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECT_TO, list);
    if (!caBundle.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caBundle.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Browser::Append);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(easy) != CURLE_OK) return false;
    char* redirect = nullptr;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &redirect);
    if (redirect) location = redirect;
    return true;
  }

 private:
  static size_t Append(char* data, size_t size, size_t count, void* text) {
    static_cast<std::string*>(text)->append(data, size * count);
    return size * count;
  }

  CURL* easy;
  curl_slist* list = nullptr;
  std::string caBundle;
};

std::string Unescaped(std::string text) {
  for (size_t at = text.find("&amp;"); at != std::string::npos; at = text.find("&amp;", at + 1))
    text.replace(at, 5, "&");
  return text;
}

// Opens the consent page, allows, and hands the address the browser lands on to the uploader.
bool SignIn(IOnlineUploader& uploader, Browser& browser) {
  OU_WCHAR buffer[320] = {};
  if (!uploader.GetAuthorizeUrl(buffer)) return false;
  std::string url;
  for (const OU_WCHAR* c = buffer; *c; ++c) url += static_cast<char>(*c);
  std::string page;
  std::string location;
  if (!browser.Get(url, page, location)) return false;
  const size_t allow = page.find("id=\"allow-");
  const size_t href = page.find("href=\"", allow);
  if (allow == std::string::npos || href == std::string::npos) return false;
  const size_t start = href + 6;
  const std::string link = Unescaped(page.substr(start, page.find('"', start) - start));
  const std::string origin = url.substr(0, url.find('/', 8));
  if (!browser.Get(origin + link, page, location) || location.empty()) return false;
  int32_t signedIn = 0;
  return uploader.HandleRedirect(Abi(Wide(location)), &signedIn) && signedIn == 1;
}

struct Service {
  IOnlineUploader* (*create)(UploadProgress*);
  void (*release)(IOnlineUploader*);
  bool answersWithId;  // Facebook's upload answer carries the video id; Vimeo's a ticket
};

struct Options {
  Service service{CreateFacebookUploader, ReleaseFacebookUploader, true};
  std::string file;
  int uploads = 1;
  int cancelAfterMs = -1;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--file") {
      options.file = value;
    } else if (name == "--uploads") {
      options.uploads = std::atoi(value.c_str());
    } else if (name == "--cancel-after-ms") {
      options.cancelAfterMs = std::atoi(value.c_str());
    } else if (name == "--service" && value == "vimeo") {
      options.service = Service{CreateVimeoUploader, ReleaseVimeoUploader, false};
    } else if (name != "--service" || value != "facebook") {
      return false;
    }
  }
  return !options.file.empty() && options.uploads > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: onlineupload-bench-host --file PATH [--service facebook|vimeo] "
                 "[--uploads N] [--cancel-after-ms M]\n");
    return 2;
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const Clock::time_point begin = Clock::now();
  const double startCpu = CpuSeconds();
  std::atomic<bool> cancel{false};
  std::vector<std::unique_ptr<BenchSink>> sinks;
  std::vector<IOnlineUploader*> uploaders;
  {
    Browser browser;
    for (int i = 0; i < options.uploads; ++i) {
      sinks.push_back(std::make_unique<BenchSink>(cancel));
      uploaders.push_back(options.service.create(sinks.back().get()));
      if (!uploaders.back() || !SignIn(*uploaders.back(), browser)) {
        std::fprintf(stderr, "onlineupload-bench-host: sign-in %d failed\n", i);
        return 1;
      }
    }
  }
  const double signInSeconds = Seconds(Clock::now() - begin);
  const double signInCpu = CpuSeconds() - startCpu;
  const long signInRss = PeakRssKib();

  const std::u16string path = Wide(options.file);
  // Upload itself may ask the service for an upload address first (Vimeo's ticket).
  const Clock::time_point start = Clock::now();
  const double prepareCpuStart = ThreadCpuSeconds();
  for (IOnlineUploader* uploader : uploaders) {
    if (!uploader->Upload(u"Benchmark upload", u"A file of random bytes", u"", u"", u"",
                          Abi(path))) {
      std::fprintf(stderr, "onlineupload-bench-host: Upload refused\n");
      return 1;
    }
  }
  const double prepareSeconds = Seconds(Clock::now() - start);
  const double prepareCpu = ThreadCpuSeconds() - prepareCpuStart;
  Clock::time_point cancelledAt{};
  if (options.cancelAfterMs >= 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(options.cancelAfterMs));
    cancelledAt = Clock::now();
    cancel.store(true);
  }
  int succeeded = 0;
  for (IOnlineUploader* uploader : uploaders) {
    const OU_STATUS status = uploader->WaitForUpload();
    uint32_t size = 0;
    uploader->GetResponse(nullptr, &size);
    std::string answer(size, '\0');
    uploader->GetResponse(answer.data(), &size);
    const bool expected =
        options.cancelAfterMs >= 0
            ? status == E_UPLOAD_CANCELLED
            : status == 0 && uploader->GetUploadHttpStatus() == 200 &&
                  (!options.service.answersWithId || answer.find("\"id\"") != std::string::npos);
    if (expected)
      ++succeeded;
    else
      std::fprintf(stderr, "onlineupload-bench-host: upload ended with 0x%08X, HTTP %d\n",
                   static_cast<unsigned>(status), uploader->GetUploadHttpStatus());
  }
  const Clock::time_point end = Clock::now();
  for (IOnlineUploader* uploader : uploaders) options.service.release(uploader);
  double finishSeconds = 0;
  double finishCpu = 0;
  for (const auto& sink : sinks) {
    finishSeconds = std::max(finishSeconds, sink->finishSeconds);
    finishCpu += sink->finishCpu;
  }

  std::printf("signin_s=%.6f signin_cpu_s=%.6f signin_rss_kib=%ld upload_s=%.6f", signInSeconds,
              signInCpu, signInRss, Seconds(end - start));
  std::printf(" prepare_s=%.6f prepare_cpu_s=%.6f finish_s=%.6f finish_cpu_s=%.6f", prepareSeconds,
              prepareCpu, finishSeconds, finishCpu);
  if (options.cancelAfterMs >= 0) std::printf(" cancel_ms=%.3f", Seconds(end - cancelledAt) * 1e3);
  std::printf(" ok=%d\n", succeeded);
  curl_global_cleanup();
  return succeeded == options.uploads ? 0 : 1;
}
