// escaped_address.cpp - an address with some parameter values percent-encoded byte by byte.
#include "support/escaped_address.h"

#include <algorithm>
#include <string_view>

namespace onlineupload::testing {
namespace {

std::string EscapedEveryByte(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string escaped;
  for (unsigned char byte : text) {
    escaped += '%';
    escaped += kDigits[byte >> 4];
    escaped += kDigits[byte & 15];
  }
  return escaped;
}

}  // namespace

std::string WithEscapedValues(std::string address, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const size_t key = address.find(name + "=");
    if (key == std::string::npos) continue;
    const size_t start = key + name.size() + 1;
    const size_t end = std::min(address.find('&', start), address.size());
    address.replace(start, end - start, EscapedEveryByte(address.substr(start, end - start)));
  }
  return address;
}

}  // namespace onlineupload::testing
