// vimeo_settings.cpp - what the emulated Vimeo knows: its hosts, the demo consumer, lifetimes,
// the signature clock window and the demo accounts.
#include "sandbox/services/vimeo/vimeo_settings.h"

#include <openssl/rand.h>

#include "onlineupload/credentials.h"

namespace onlineupload::sandbox::vimeo {

const Consumer& DemoConsumer() {
  static const Consumer consumer{ONLINEUPLOAD_VIMEO_CONSUMER_KEY,
                                 ONLINEUPLOAD_VIMEO_CONSUMER_SECRET, "onlineupload demo"};
  return consumer;
}

std::vector<Account> DemoAccounts() {
  Account demo;
  demo.service = kServiceName;
  demo.id = "7361942";
  demo.name = "Demo User";
  demo.uploadSizeLimit = 524288000;  // a basic account's weekly 500 MB
  demo.uploadLengthLimit = 0;
  Account plus = demo;
  plus.id = "9125503";
  plus.name = "Plus Member";
  plus.uploadSizeLimit = 5368709120ull;  // 5 GB, beyond 32 bits
  return {demo, plus};
}

std::string RandomHex(size_t length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string bytes(length, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(length));
  for (char& c : bytes) c = kDigits[static_cast<unsigned char>(c) & 15];
  return bytes;
}

}  // namespace onlineupload::sandbox::vimeo
