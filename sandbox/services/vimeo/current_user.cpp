// current_user.cpp - a Vimeo user as today's API represents it (uri, name, link, account, upload
// quota), and GET /me with its fields filter.
#include "sandbox/services/vimeo/current_user.h"

#include "sandbox/services/vimeo/current_answers.h"
#include "sandbox/services/vimeo/current_bearer.h"
#include "sandbox/services/vimeo/vimeo_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::vimeo {
namespace {

uint64_t UsedSpace(const Account& account, const SandboxStore& store) {
  uint64_t used = 0;
  for (const StoredVideo& video : store.Videos(kServiceName)) {
    if (video.accountId == account.id) used += video.size;
  }
  return used;
}

nlohmann::json Quota(const Account& account, const SandboxStore& store) {
  const uint64_t used = UsedSpace(account, store);
  const uint64_t free = FreeSpace(account, store);
  const uint64_t max = account.uploadSizeLimit;
  return {
      {"space",
       {{"free", free},
        {"max", max},
        {"used", used},
        {"showing", "periodic"},
        {"unit", "video_size"}}},
      {"periodic",
       {{"period", "week"},
        {"unit", "video_size"},
        {"free", free},
        {"max", max},
        {"used", used},
        {"reset_date", "2027-01-04T00:00:00+00:00"}}},
      {"lifetime", {{"unit", "video_size"}, {"free", nullptr}, {"max", nullptr}, {"used", used}}}};
}

// Copies the member at path (dots between names) from value into out.
void CopyPath(const nlohmann::json& value, const std::string& path, nlohmann::json& out) {
  const size_t dot = path.find('.');
  const std::string name = path.substr(0, dot);
  if (!value.is_object() || !value.contains(name)) return;
  if (dot == std::string::npos) {
    out[name] = value[name];
    return;
  }
  nlohmann::json& inner = out[name];
  if (!inner.is_object()) inner = nlohmann::json::object();
  CopyPath(value[name], path.substr(dot + 1), inner);
}

}  // namespace

uint64_t FreeSpace(const Account& account, const SandboxStore& store) {
  const uint64_t used = UsedSpace(account, store);
  return used >= account.uploadSizeLimit ? 0 : account.uploadSizeLimit - used;
}

nlohmann::json UserJson(const Account& account, const SandboxStore& store) {
  return {{"uri", "/users/" + account.id},
          {"name", account.name},
          {"link", std::string("https://") + kSiteHost + "/user" + account.id},
          {"account", account.uploadSizeLimit > 524288000 ? "plus" : "basic"},
          {"upload_quota", Quota(account, store)}};
}

nlohmann::json FilterFields(const nlohmann::json& value, const std::string* fields) {
  if (fields == nullptr) return value;
  nlohmann::json out = nlohmann::json::object();
  size_t start = 0;
  while (start <= fields->size()) {
    const size_t comma = std::min(fields->find(',', start), fields->size());
    const std::string path = fields->substr(start, comma - start);
    if (!path.empty()) CopyPath(value, path, out);
    start = comma + 1;
  }
  return out;
}

Response Me(const Request& request, ServiceContext& context) {
  Response refusal;
  const auto caller = BearerCallerOf(request, "GET", context, &refusal);
  if (!caller) return refusal;
  const auto query = FormFields::Parse(request.query);
  const std::string* fields = query ? query->Find("fields") : nullptr;
  return VimeoJson(200, FilterFields(UserJson(caller->account, context.store), fields), "user");
}

}  // namespace onlineupload::sandbox::vimeo
