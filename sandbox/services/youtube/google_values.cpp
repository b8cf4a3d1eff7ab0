// google_values.cpp - the forms of the values Google and YouTube hand out: codes, tokens, video and
// playlist ids.
#include "sandbox/services/youtube/google_values.h"

#include <mutex>
#include <random>

namespace onlineupload::sandbox::youtube {
namespace {

// Makes the random codes, tokens and ids that the emulated Google and YouTube hand out, as
// characters drawn by RandomOf, after a fixed prefix for codes and tokens. Callers share one
// generator, so a lock guards it. Nothing here checks that a value is new; a caller that needs
// that checks it itself.
constexpr std::string_view kUrlSafe =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

}  // namespace

std::string RandomOf(size_t length, std::string_view alphabet) {
  static std::mutex mutex;
  static std::mt19937_64 generator{std::random_device{}()};
  std::lock_guard<std::mutex> lock(mutex);
  // The distribution includes both ends, so 64 characters give indexes 0 to 63. The alphabet must
  // not be empty, or size() - 1 would wrap round.
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::string text;
  for (size_t i = 0; i < length; ++i) text += alphabet[pick(generator)];
  return text;
}

std::string NewAuthorizationCode() { return "4/" + RandomOf(43, kUrlSafe); }
std::string NewAccessToken() { return "ya29." + RandomOf(150, kUrlSafe); }
std::string NewRefreshToken() { return "1/" + RandomOf(43, kUrlSafe); }
std::string NewVideoId() { return RandomOf(11, kUrlSafe); }
std::string NewPlaylistId() { return RandomOf(16, "0123456789ABCDEF"); }

}  // namespace onlineupload::sandbox::youtube
