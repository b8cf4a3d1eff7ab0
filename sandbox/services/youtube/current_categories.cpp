// current_categories.cpp - videoCategories.list of today's data API: the categories of a region.
#include "sandbox/services/youtube/current_categories.h"

#include <cctype>
#include <vector>

#include "sandbox/services/youtube/current_access.h"
#include "sandbox/services/youtube/current_api_call.h"
#include "sandbox/services/youtube/current_errors.h"
#include "sandbox/services/youtube/youtube_settings.h"

namespace onlineupload::sandbox::youtube {
namespace {

struct Category {
  const char* id;
  const char* title;
  bool assignable;
  bool usOnly;  // offered in the United States only
};

constexpr Category kCategories[] = {
    {"1", "Film & Animation", true, false},
    {"2", "Autos & Vehicles", true, false},
    {"10", "Music", true, false},
    {"15", "Pets & Animals", true, false},
    {"17", "Sports", true, false},
    {"18", "Short Movies", false, false},
    {"19", "Travel & Events", true, false},
    {"20", "Gaming", true, false},
    {"21", "Videoblogging", false, false},
    {"22", "People & Blogs", true, false},
    {"23", "Comedy", true, false},
    {"24", "Entertainment", true, false},
    {"25", "News & Politics", true, false},
    {"26", "Howto & Style", true, false},
    {"27", "Education", true, false},
    {"28", "Science & Technology", true, false},
    {"29", "Nonprofits & Activism", true, true},
    {"30", "Movies", false, false},
};

constexpr const char* kCategoryChannel = "UCBR8-60-B28hp2BmDPdntcQ";

bool InRegion(const Category& category, const std::string& region) {
  return !category.usOnly || region == "US";
}

bool IsRegionCode(const std::string& code) {
  return code.size() == 2 && std::isupper(static_cast<unsigned char>(code[0])) &&
         std::isupper(static_cast<unsigned char>(code[1]));
}

nlohmann::json Resource(const Category& category) {
  return {{"kind", "youtube#videoCategory"},
          {"etag", NewEtag()},
          {"id", category.id},
          {"snippet",
           {{"title", category.title},
            {"assignable", category.assignable},
            {"channelId", kCategoryChannel}}}};
}

}  // namespace

bool IsAssignableCategory(const std::string& id, const std::string& region) {
  for (const Category& category : kCategories) {
    if (id == category.id) return category.assignable && InRegion(category, region);
  }
  return false;
}

Response ListVideoCategories(const Request& request, ServiceContext& context) {
  if (request.method != "GET") return ApiError(405, "methodNotAllowed", "Method Not Allowed");
  Response refusal;
  const FormFields query = QueryOf(request);
  if (!PartsOf(query, {"snippet", "id"}, &refusal)) return refusal;
  // Public data: an API key in place of a signed-in user will do.
  const std::string* key = query.Find("key");
  if (key != nullptr && request.Find("Authorization") == nullptr) {
    if (*key != DemoApplication().developerKey)
      return ApiError(400, "badRequest", "API key not valid. Please pass a valid API key.");
  } else if (!CurrentApiUser(request, context, ApiNeed::kRead, &refusal)) {
    return refusal;
  }
  const std::string* region = query.Find("regionCode");
  const std::string* ids = query.Find("id");
  if ((region == nullptr) == (ids == nullptr))
    return ApiError(400, "missingRequiredParameter",
                    "No filter selected. Expected one of: regionCode, id", "youtube.parameter");
  nlohmann::json items = nlohmann::json::array();
  if (region != nullptr) {
    if (!IsRegionCode(*region))
      return ApiError(400, "invalidRegionCode", "The regionCode parameter is invalid.",
                      "youtube.videoCategories");
    for (const Category& category : kCategories)
      if (InRegion(category, *region)) items.push_back(Resource(category));
  } else {
    const std::string list = "," + *ids + ",";
    for (const Category& category : kCategories)
      if (list.find(std::string(",") + category.id + ",") != std::string::npos)
        items.push_back(Resource(category));
  }
  return ResourceAnswer(
      {{"kind", "youtube#videoCategoryListResponse"}, {"etag", NewEtag()}, {"items", items}});
}

}  // namespace onlineupload::sandbox::youtube
