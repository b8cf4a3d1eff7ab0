// fault_matrix.cpp - the vocabulary of the fault matrix: names and result matching.
#include "reliability/fault_matrix.h"

#include <cctype>

namespace onlineupload::testing {

// Turns the values of the matrix into text for test names and messages, and decides whether a
// result is what a row expects. The two name functions feed both PrintTo, which GoogleTest finds
// by argument lookup when it prints a row, and RowName. The functions keep no state, and a row's
// endpoint pointer must not be null.
const char* ServiceName(Service service) {
  switch (service) {
    case Service::kDailymotion:
      return "dailymotion";
    case Service::kFacebook:
      return "facebook";
    case Service::kVimeo:
      return "vimeo";
    case Service::kYouTube:
      return "youtube";
  }
  return "?";
}

const char* FaultName(FaultKind fault) {
  switch (fault) {
    case FaultKind::kRefused:
      return "refused";
    case FaultKind::kServerError:
      return "server_error";
    case FaultKind::kGarbage:
      return "garbage";
    case FaultKind::kTruncated:
      return "truncated";
    case FaultKind::kDropped:
      return "dropped";
    case FaultKind::kStalled:
      return "stalled";
    case FaultKind::kTls:
      return "tls";
  }
  return "?";
}

// kNotStarted has no case and is compared exactly, so the caller must pass that very value on.
// kSeconds takes 1 but neither 0 nor -1.
bool ResultMatches(int32_t expected, int32_t value) {
  switch (expected) {
    case kAbortedOrReset:
      return value == static_cast<int32_t>(0x80072EFEu) ||
             value == static_cast<int32_t>(0x80072EFFu);
    case kSeconds:
      return value > 0;
    default:
      return value == expected;
  }
}

void PrintTo(const Row& row, std::ostream* out) {
  *out << ServiceName(row.endpoint->service) << " " << row.endpoint->name << ", "
       << FaultName(row.fault);
}

std::string RowName(const Row& row) {
  std::string name = std::string(ServiceName(row.endpoint->service)) + "_";
  // GoogleTest names may hold only letters, digits and underscores: "upload post" becomes
  // "upload_post". The cast keeps isalnum defined for negative char values.
  for (const char* c = row.endpoint->name; *c; ++c)
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name + "_" + FaultName(row.fault);
}

}  // namespace onlineupload::testing
