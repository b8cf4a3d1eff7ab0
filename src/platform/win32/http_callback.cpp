// http_callback.cpp - WinINet's status notifications as the layer's transport events.
#include <windows.h>
#include <wininet.h>

#include <string>

#include "platform/codepage.h"
#include "platform/http.h"
#include "platform/shared/stall_timeout_internal.h"
#include "platform/win32/http_callback_internal.h"
#include "platform/win32/wide_text_internal.h"

namespace onlineupload::platform {
namespace {

// Host names and addresses arrive as wide text from a wide callback on some systems and as
// narrow text on others, zero-terminated either way; the length WinINet passes along does not
// always match (Wine says 1 for a wide address). Both start with an ASCII character, so a zero
// second byte tells wide text from narrow.
constexpr size_t kMaxInfoText = 1024;

std::string InfoText(const void* info) {
  if (info == nullptr) return {};
  const unsigned char* bytes = static_cast<const unsigned char*>(info);
  if (bytes[0] != 0 && bytes[1] == 0) {
    const wchar_t* text = static_cast<const wchar_t*>(info);
    size_t length = 0;
    while (length < kMaxInfoText && text[length] != 0) ++length;
    return ConvertWideToNarrow(FromSystemWide(text, length));
  }
  const char* text = static_cast<const char*>(info);
  size_t length = 0;
  while (length < kMaxInfoText && text[length] != 0) ++length;
  return std::string(text, length);
}

uint32_t InfoCount(const void* info, DWORD infoLength) {
  if (info == nullptr || (infoLength != 0 && infoLength < sizeof(DWORD))) return 0;
  return *static_cast<const DWORD*>(info);
}

}  // namespace

StatusEvent TranslateStatus(DWORD status, const void* info, DWORD infoLength) {
  StatusEvent event;
  switch (status) {
    case INTERNET_STATUS_RESOLVING_NAME:
    case INTERNET_STATUS_NAME_RESOLVED:
    case INTERNET_STATUS_CONNECTING_TO_SERVER:
    case INTERNET_STATUS_CONNECTED_TO_SERVER:
      event.text = InfoText(info);
      event.info = StatusEvent::Info::kText;
      break;
    case INTERNET_STATUS_REQUEST_SENT:
    case INTERNET_STATUS_RESPONSE_RECEIVED:
      event.count = InfoCount(info, infoLength);
      event.info = StatusEvent::Info::kCount;
      break;
    case INTERNET_STATUS_SENDING_REQUEST:
    case INTERNET_STATUS_RECEIVING_RESPONSE:
    case INTERNET_STATUS_CLOSING_CONNECTION:
    case INTERNET_STATUS_CONNECTION_CLOSED:
      break;
    default:
      return event;  // handle created, handle closing and the rest: no event
  }
  event.known = true;
  event.event = status;  // the layer's event numbers are WinINet's
  return event;
}

// Characters beyond ASCII cannot be digits: they become a character that is not one either.
uint32_t ReadStallTimeoutMs() {
  wchar_t value[32];
  const DWORD length = ::GetEnvironmentVariableW(L"ONLINEUPLOAD_STALL_TIMEOUT_MS", value, 32);
  if (length == 0 || length >= 32) return kDefaultStallTimeoutMs;
  std::string text;
  for (DWORD i = 0; i < length; ++i) text += value[i] < 0x80 ? static_cast<char>(value[i]) : 'x';
  return ParseStallTimeout(text);
}

static_assert(kEventResolvingName == INTERNET_STATUS_RESOLVING_NAME &&
                  kEventNameResolved == INTERNET_STATUS_NAME_RESOLVED &&
                  kEventConnectingToServer == INTERNET_STATUS_CONNECTING_TO_SERVER &&
                  kEventConnectedToServer == INTERNET_STATUS_CONNECTED_TO_SERVER &&
                  kEventSendingRequest == INTERNET_STATUS_SENDING_REQUEST &&
                  kEventRequestSent == INTERNET_STATUS_REQUEST_SENT &&
                  kEventReceivingResponse == INTERNET_STATUS_RECEIVING_RESPONSE &&
                  kEventResponseReceived == INTERNET_STATUS_RESPONSE_RECEIVED &&
                  kEventClosingConnection == INTERNET_STATUS_CLOSING_CONNECTION &&
                  kEventConnectionClosed == INTERNET_STATUS_CONNECTION_CLOSED,
              "the layer's events carry WinINet's numbers");

}  // namespace onlineupload::platform
