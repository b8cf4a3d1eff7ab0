// http_status_relay.cpp - the relays of the live requests by number, and the callback that finds
// them.
#include <map>

#include "platform/win32/http_status_relay_internal.h"

namespace onlineupload::platform {
namespace {

struct Registry {
  std::mutex mutex;
  DWORD_PTR next = 1;
  std::map<DWORD_PTR, std::weak_ptr<StatusRelay>> relays;
};

// Never destroyed: a late notification may come while the process shuts down.
Registry& Relays() {
  static Registry* registry = new Registry;
  return *registry;
}

std::shared_ptr<StatusRelay> FindRelay(DWORD_PTR context) {
  Registry& registry = Relays();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto found = registry.relays.find(context);
  return found == registry.relays.end() ? nullptr : found->second.lock();
}

}  // namespace

StatusRelay::StatusRelay(HttpStatusCallback statusCallback)
    : callback(std::move(statusCallback)),
      queuedEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

std::shared_ptr<StatusRelay> StatusRelay::Create(HttpStatusCallback callback) {
  std::shared_ptr<StatusRelay> relay(new StatusRelay(std::move(callback)));
  Registry& registry = Relays();
  std::lock_guard<std::mutex> lock(registry.mutex);
  relay->context = registry.next++;
  registry.relays.emplace(relay->context, relay);
  return relay;
}

StatusRelay::~StatusRelay() {
  {
    Registry& registry = Relays();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.relays.erase(context);
  }
  if (queuedEvent != nullptr) ::CloseHandle(queuedEvent);
}

INTERNET_STATUS_CALLBACK StatusRelay::Callback() { return &StatusRelay::Notify; }

void CALLBACK StatusRelay::Notify(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info,
                                  DWORD infoLength) {
  try {
    if (std::shared_ptr<StatusRelay> relay = FindRelay(context))
      relay->OnStatus(handle, status, info, infoLength);
  } catch (...) {
    // Nothing may unwind through the system's frames.
  }
}

void StatusRelay::OnStatus(HINTERNET handle, DWORD status, const void* info, DWORD infoLength) {
  if (status == INTERNET_STATUS_REQUEST_SENT && handle != nullptr) {
    DWORD flags = 0;
    DWORD size = sizeof flags;
    if (::InternetQueryOptionW(handle, INTERNET_OPTION_SECURITY_FLAGS, &flags, &size) &&
        (flags & SECURITY_FLAG_SECURE) != 0)
      sentOverTls.store(true);
  }
  StatusEvent event = TranslateStatus(status, info, infoLength);
  if (!event.known) return;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (dropping) return;
    if (queueing) {
      queued.push_back(std::move(event));
      ::SetEvent(queuedEvent);
      return;
    }
  }
  Deliver(event);
}

void StatusRelay::StartQueueing() {
  std::lock_guard<std::mutex> lock(mutex);
  queueing = true;
}

void StatusRelay::StopQueueing() {
  std::lock_guard<std::mutex> lock(mutex);
  queueing = false;
}

void StatusRelay::Drop() {
  std::lock_guard<std::mutex> lock(mutex);
  dropping = true;
  queued.clear();
}

std::vector<StatusEvent> StatusRelay::TakeQueued() {
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<StatusEvent> taken;
  taken.swap(queued);
  return taken;
}

void StatusRelay::Deliver(const StatusEvent& event) const {
  if (callback) callback(event.event, event.InfoPointer());
}

}  // namespace onlineupload::platform
