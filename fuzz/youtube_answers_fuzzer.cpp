// youtube_answers_fuzzer.cpp - what the YouTube uploader reads from pages and answers: the
// sign-in result in a page title, the playlist id of a creation answer and of a feed, the
// category document and the profile, on arbitrary text. Input: UTF-8 text.
#include <algorithm>
#include <memory>

#include "fuzz_input.h"
#include "platform/codepage.h"
#include "services/youtube/google_oauth.h"
#include "services/youtube/playlist_entries.h"
#include "services/youtube/youtube_categories.h"
#include "services/youtube/youtube_profile.h"

using namespace onlineupload;
using onlineupload::fuzz::Check;

namespace {

size_t Occurrences(std::u16string_view text, std::u16string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != text.npos; at = text.find(part, at + 1)) ++count;
  return count;
}

void CheckCategoryCopies(const CategoryList& categories) {
  constexpr size_t kCapacity = CategoryList::kTextCapacity;
  auto buffer = std::make_unique<OU_WCHAR[]>(kCapacity);
  for (int32_t i = 0; i < categories.Count(); ++i) {
    Check(categories.CopyId(static_cast<uint32_t>(i), buffer.get()) == kStatusOk &&
              std::find(buffer.get(), buffer.get() + kCapacity, OU_WCHAR(0)) !=
                  buffer.get() + kCapacity,
          "a category id copies terminated inside its buffer");
    Check(categories.CopyName(static_cast<uint32_t>(i), buffer.get()) == kStatusOk &&
              std::find(buffer.get(), buffer.get() + kCapacity, OU_WCHAR(0)) !=
                  buffer.get() + kCapacity,
          "a category name copies terminated inside its buffer");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes = fuzz::AsText(data, size);
  std::u16string text = platform::ConvertUtf8ToWide(bytes);

  youtube::ResultTitle title = youtube::ReadResultTitle(text);
  Check(!title.code || title.kind == youtube::ResultTitle::Kind::kSuccess,
        "only a success carries a code");
  if (title.code)
    Check(title.code->size() <= text.size(), "a decoded code is no longer than the title");

  (void)youtube::ReadPlaylistId(bytes);
  (void)youtube::FindPlaylistInFeed(text, u"My playlist");

  CategoryList categories;
  std::u16string scheme = u"previous";
  bool read = youtube::ReadCategoryDocument(text, categories, scheme);
  if (!read) Check(categories.Count() == 0, "a document that is not read adds no category");
  Check(static_cast<size_t>(categories.Count()) <= Occurrences(text, u"term"),
        "no more categories than terms");
  CheckCategoryCopies(categories);

  youtube::Profile profile;
  if (!youtube::ReadProfile(text, profile))
    Check(profile.userName.empty(), "no user without the element");
  return 0;
}
