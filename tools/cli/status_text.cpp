// status_text.cpp - a result code as a person reads it: what it means, its name and its number.
#include "status_text.h"

#include <cstdint>
#include <cstdio>

namespace cli {
namespace {

struct KnownStatus {
  uint32_t code;
  const char* name;
  const char* meaning;
};

constexpr uint32_t kSystemFacility = 0x80070000;

constexpr KnownStatus kKnown[] = {
    {0x00000000, "S_OK", "success"},
    {0x80004005, "E_FAIL", "the service call failed"},
    {0x80040301, "E_UPLOAD_CANCELLED", "the upload was cancelled"},
    {kSystemFacility | 2, "ERROR_FILE_NOT_FOUND", "the file was not found"},
    {kSystemFacility | 3, "ERROR_PATH_NOT_FOUND", "the file's folder was not found"},
    {kSystemFacility | 5, "ERROR_ACCESS_DENIED",
     "access was denied (the file may not be read, or the account may not do this)"},
    {kSystemFacility | 30, "ERROR_READ_FAULT", "the file could not be read"},
    {kSystemFacility | 32, "ERROR_SHARING_VIOLATION", "the file is in use"},
    {kSystemFacility | 87, "ERROR_INVALID_PARAMETER", "a request value was refused"},
    {kSystemFacility | 223, "ERROR_FILE_TOO_LARGE", "the file is too large to send"},
    {kSystemFacility | 12002, "ERROR_INTERNET_TIMEOUT", "the connection timed out"},
    {kSystemFacility | 12005, "ERROR_INTERNET_INVALID_URL", "the upload address is not valid"},
    {kSystemFacility | 12007, "ERROR_INTERNET_NAME_NOT_RESOLVED", "the host name was not found"},
    {kSystemFacility | 12029, "ERROR_INTERNET_CANNOT_CONNECT", "cannot connect to upload host"},
    {kSystemFacility | 12030, "ERROR_INTERNET_CONNECTION_ABORTED", "the connection was aborted"},
    {kSystemFacility | 12031, "ERROR_INTERNET_CONNECTION_RESET", "the connection was reset"},
    {kSystemFacility | 12037, "ERROR_INTERNET_SEC_CERT_DATE_INVALID",
     "the server's certificate has expired or is not yet valid"},
    {kSystemFacility | 12038, "ERROR_INTERNET_SEC_CERT_CN_INVALID",
     "the server's certificate is for another host"},
    {kSystemFacility | 12045, "ERROR_INTERNET_INVALID_CA",
     "the server's certificate is not trusted"},
    {kSystemFacility | 12150, "ERROR_HTTP_HEADER_NOT_FOUND", "the server sent no status"},
    {kSystemFacility | 12152, "ERROR_HTTP_INVALID_SERVER_RESPONSE",
     "the server's answer is not valid HTTP"},
    {kSystemFacility | 12157, "ERROR_INTERNET_SECURITY_CHANNEL_ERROR", "the TLS connection failed"},
};

}  // namespace

std::string HexStatus(OU_STATUS status) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<uint32_t>(status));
  return text;
}

std::string DescribeStatus(OU_STATUS status) {
  const auto code = static_cast<uint32_t>(status);
  for (const KnownStatus& known : kKnown) {
    if (known.code == code)
      return std::string(known.meaning) + " (" + known.name + ", " + HexStatus(status) + ")";
  }
  if ((code & 0xFFFF0000) == kSystemFacility)
    return "system error " + std::to_string(code & 0xFFFF) + " (" + HexStatus(status) + ")";
  return "unknown status (" + HexStatus(status) + ")";
}

}  // namespace cli
