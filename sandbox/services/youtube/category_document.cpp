// category_document.cpp - YouTube's category document (/schemas/2007/categories.cat) and the terms
// an upload may name.
#include "sandbox/services/youtube/category_document.h"

#include <vector>

#include "sandbox/responses.h"
#include "sandbox/services/youtube/youtube_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::youtube {
namespace {

// One static table of categories feeds both the XML document that clients download and the check
// on the term an upload names. CategoryDocument turns each row into an atom:category element,
// while IsAssignableTerm searches the same rows. Changing a row therefore changes what is
// advertised and what is accepted together. Rows that are not assignable still appear in the
// document, marked as deprecated.
struct Category {
  const char* term;
  const char* label;  // null: the element has no label
  bool assignable;
};

// The table is built once, on the first call, and handed out by reference. Its order is the order
// of the elements in the document.
const std::vector<Category>& Categories() {
  static const std::vector<Category> categories = {
      {"Film", "Film & Animation", true},
      {"Autos", "Autos & Vehicles", true},
      {"Music", "Music", true},
      {"Animals", "Pets & Animals", true},
      {"Sports", "Sports", true},
      {"Shortmov", "Short Movies", false},
      {"Travel", "Travel & Events", true},
      {"Games", "Gaming", true},
      {"People", "People & Blogs", true},
      {"Comedy", "Comedy", true},
      {"Entertainment", "Entertainment", true},
      {"News", "News & Politics", true},
      {"Howto", "Howto & Style", true},
      {"Education", "Education", true},
      {"Tech", "Science & Technology", true},
      {"Nonprofit", "Nonprofits & Activism", true},
      {"Movies", "Movies", false},
      {"Shows", nullptr, true},
      {"Trailers", "Trailers", false},
  };
  return categories;
}

// Term and label are escaped because they stand inside quoted attributes: "Film & Animation" holds
// an ampersand that would otherwise break the XML. A null label leaves the attribute out, as for
// "Shows".
std::string CategoryElement(const Category& category) {
  std::string element = "<atom:category term='" + EscapeHtml(category.term) + "'";
  if (category.label != nullptr) element += " label='" + EscapeHtml(category.label) + "'";
  element += " xml:lang='en-US'>";
  // Each element gets exactly one of the two forms, so a deprecated category never carries
  // yt:assignable or yt:browsable.
  element += category.assignable ? "<yt:assignable/><yt:browsable regions='DE FR GB US'/>"
                                 : "<yt:deprecated/>";
  return element + "</atom:category>";
}

}  // namespace

Response CategoryDocument() {
  std::string xml =
      "<?xml version='1.0' encoding='UTF-8'?><app:categories "
      "xmlns:app='http://www.w3.org/2007/app' xmlns:atom='" +
      std::string(kAtomNamespace) + "' xmlns:yt='" + kYouTubeNamespace + "' fixed='yes' scheme='" +
      kCategoryScheme + "'>";
  for (const Category& category : Categories()) xml += CategoryElement(category);
  xml += "</app:categories>";
  return TextResponse(200, std::move(xml), "application/atomcat+xml; charset=UTF-8");
}

// The match is exact and on the term, not the label: "Games" is accepted, "Gaming" and "games" are
// not. "Movies" is in the table but still gives false, the same answer as an unknown term.
bool IsAssignableTerm(const std::string& term) {
  for (const Category& category : Categories()) {
    if (category.assignable && term == category.term) return true;
  }
  return false;
}

}  // namespace onlineupload::sandbox::youtube
