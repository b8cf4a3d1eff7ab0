// http_status_relay_internal.h - WinINet's status notifications of one request, handed to the
// layer's callback on the request's own thread, and safe against notifications that come late.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/http.h"
#include "platform/win32/http_callback_internal.h"

namespace onlineupload::platform {

// WinINet knows a relay by a number, never by its address: a notification that comes after the
// relay is gone (a call given up that returns late) finds nothing and is dropped.
class StatusRelay {
 public:
  static std::shared_ptr<StatusRelay> Create(HttpStatusCallback callback);
  ~StatusRelay();
  StatusRelay(const StatusRelay&) = delete;
  StatusRelay& operator=(const StatusRelay&) = delete;

  // The context value for InternetConnect and HttpOpenRequest.
  DWORD_PTR Context() const { return context; }
  // The status callback to install on the Internet handle.
  static INTERNET_STATUS_CALLBACK Callback();

  // While queueing, notifications (from another thread) wait for TakeQueued and set the event
  // Queued() returns; otherwise they reach the callback at once. Dropping ends both for good.
  void StartQueueing();
  void StopQueueing();
  void Drop();
  HANDLE Queued() const { return queuedEvent; }
  std::vector<StatusEvent> TakeQueued();
  // Hands an event to the layer's callback (on the caller's thread).
  void Deliver(const StatusEvent& event) const;
  // Whether the request's bytes went out over TLS, as WinINet said while its connection was
  // still the request's: once the answer is whole, WinINet may hand the connection back to its
  // pool, and Wine's then reports no security flags at all.
  bool SentOverTls() const { return sentOverTls.load(); }

 private:
  explicit StatusRelay(HttpStatusCallback callback);
  void OnStatus(HINTERNET handle, DWORD status, const void* info, DWORD infoLength);
  static void CALLBACK Notify(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info,
                              DWORD infoLength);

  HttpStatusCallback callback;
  DWORD_PTR context = 0;
  HANDLE queuedEvent = nullptr;
  std::mutex mutex;
  bool queueing = false;
  bool dropping = false;
  std::vector<StatusEvent> queued;
  std::atomic<bool> sentOverTls{false};
};

}  // namespace onlineupload::platform
