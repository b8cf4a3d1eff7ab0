// category_choice_test.cpp - a category named by its id in any letter case or by its label.
#include "category_choice.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

TEST(CategoryChoice, AnIdInAnyLetterCaseOrALabelNamesTheCategory) {
  const std::vector<Category> listed = {
      {"Film", "Film & Animation"},
      {"Games", "Gaming"},
      {"Tech", "Science & Technology"},
      {"tech", "Lowercase twin"},  // an exact id wins over one that differs in case
  };
  const struct {
    const char* given;
    std::optional<std::string> id;
  } cases[] = {
      {"Film", "Film"},
      {"film", "Film"},
      {"FILM", "Film"},
      {"Film & Animation", "Film"},
      {"film & animation", "Film"},
      {"gaming", "Games"},
      {"tech", "tech"},
      {"TECH", "Tech"},
      {"Science & Technology", "Tech"},
      {"Fil", std::nullopt},
      {"Film ", std::nullopt},
      {"", std::nullopt},
      {"Shows", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchCategory(listed, c.given), c.id) << c.given;
}

}  // namespace
}  // namespace cli
