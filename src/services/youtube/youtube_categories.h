// youtube_categories.h - the category document: the assignable categories and their scheme.
#pragma once

#include <string>
#include <string_view>

#include "core/category_list.h"

namespace onlineupload::youtube {

// Appends every child of "app:categories" marked "yt:assignable" that has both a term and a
// label, in document order; a "scheme" attribute replaces scheme. False when document does not
// parse or has no category element.
bool ReadCategoryDocument(std::u16string_view document, CategoryList& categories,
                          std::u16string& scheme);

// GET /schemas/2007/categories.cat over plain HTTP (it carries no secret), read as above.
bool LoadCategoryDocument(CategoryList& categories, std::u16string& scheme);

}  // namespace onlineupload::youtube
