// category_document.h - YouTube's category document (/schemas/2007/categories.cat) and the terms
// an upload may name.
#pragma once

#include <string>

#include "sandbox/server/http_server.h"

namespace onlineupload::sandbox::youtube {

// The document: app:categories with the scheme, atom:category children; the assignable ones carry
// yt:assignable. One assignable category has no label; some are not assignable.
Response CategoryDocument();

bool IsAssignableTerm(const std::string& term);

}  // namespace onlineupload::sandbox::youtube
