// category_choice.cpp - a category as a person names it (its id in any letter case, or its label)
// found in the service's list before anything is sent.
#include "category_choice.h"

#include <algorithm>
#include <cctype>

#include "failure.h"

namespace cli {
namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Choices(const std::vector<Category>& categories) {
  if (categories.empty()) return " (the service lists none)";
  std::string text;
  for (const Category& category : categories)
    text += (text.empty() ? "" : ", ") + category.id + " (" + category.name + ")";
  return ": " + text;
}

}  // namespace

std::optional<std::string> MatchCategory(const std::vector<Category>& categories,
                                         const std::string& given) {
  for (const Category& category : categories) {
    if (category.id == given) return category.id;
  }
  for (const Category& category : categories) {
    if (SameIgnoringCase(category.id, given) || SameIgnoringCase(category.name, given))
      return category.id;
  }
  return std::nullopt;
}

std::string ChooseCategory(UploaderHandle& uploader, const std::string& given) {
  const auto categories = ReadCategories(uploader);
  if (!categories) return given;  // a service without categories takes the text as it is
  if (const auto id = MatchCategory(*categories, given)) return *id;
  throw Failure("unknown " + std::string(uploader.Service().title) + " category \"" + given +
                    "\"; give an id or a name of" + Choices(*categories),
                kExitUsage);
}

}  // namespace cli
