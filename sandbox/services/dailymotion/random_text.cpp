// random_text.cpp - random identifiers and seals for the emulated Dailymotion.
#include "sandbox/services/dailymotion/random_text.h"

#include <random>

namespace onlineupload::sandbox::dailymotion {

std::string RandomText(size_t length, std::string_view alphabet) {
  std::random_device random;
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::string text;
  for (size_t i = 0; i < length; ++i) text += alphabet[pick(random)];
  return text;
}

}  // namespace onlineupload::sandbox::dailymotion
