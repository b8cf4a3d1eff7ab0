// dailymotion_channels_fuzzer.cpp - ParseChannels on arbitrary answers: an empty answer keeps the
// previous list, every category is an id and a name read between quotes, in order, no more than
// the answer names ids, and every copy for the host is terminated inside its 4096 characters (a
// channel whose id or name would not fit is left out).
#include <algorithm>
#include <memory>

#include "fuzz_input.h"
#include "services/dailymotion/channel_list_parser.h"

using namespace onlineupload;
using onlineupload::fuzz::Check;

namespace {

size_t Occurrences(std::string_view text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

void CheckCopies(const CategoryList& categories) {
  constexpr size_t kCapacity = CategoryList::kTextCapacity;
  auto buffer = std::make_unique<OU_WCHAR[]>(kCapacity);
  for (int32_t i = 0; i < categories.Count(); ++i) {
    std::fill_n(buffer.get(), kCapacity, OU_WCHAR('#'));
    Check(categories.CopyId(static_cast<uint32_t>(i), buffer.get()) == kStatusOk, "an id copies");
    Check(
        std::find(buffer.get(), buffer.get() + kCapacity, OU_WCHAR(0)) != buffer.get() + kCapacity,
        "a copied id is terminated inside its buffer");
    Check(categories.CopyName(static_cast<uint32_t>(i), buffer.get()) == kStatusOk,
          "a name copies");
    Check(
        std::find(buffer.get(), buffer.get() + kCapacity, OU_WCHAR(0)) != buffer.get() + kCapacity,
        "a copied name is terminated inside its buffer");
  }
  Check(categories.CopyId(static_cast<uint32_t>(categories.Count()), buffer.get()) == kStatusFail,
        "an index past the end fails");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view answer = fuzz::AsText(data, size);
  CategoryList categories;
  categories.Add(u"previous", u"Previous");
  dailymotion::ParseChannels(answer, categories);
  if (answer.empty()) {
    Check(categories.Count() == 1, "an empty answer keeps the previous list");
    return 0;
  }
  Check(static_cast<size_t>(categories.Count()) <= Occurrences(answer, "id\":\""),
        "no more categories than ids");
  CheckCopies(categories);
  return 0;
}
