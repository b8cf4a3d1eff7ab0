// category_choice.h - a category as a person names it (its id in any letter case, or its label)
// found in the service's list before anything is sent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "operations.h"

namespace cli {

// The id of the category given names: an id as listed, then an id or a label in any letter case;
// nullopt when none matches.
std::optional<std::string> MatchCategory(const std::vector<Category>& categories,
                                         const std::string& given);

// The id to upload with. Throws Failure (exit 2) naming the valid ones when given matches none,
// and (exit 1) when the list cannot be loaded.
std::string ChooseCategory(UploaderHandle& uploader, const std::string& given);

}  // namespace cli
