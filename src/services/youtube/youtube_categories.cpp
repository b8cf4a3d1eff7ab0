// youtube_categories.cpp - the category document: the assignable categories and their scheme.
#include "services/youtube/youtube_categories.h"

#include "base/status.h"
#include "net/service_call.h"
#include "platform/codepage.h"
#include "services/youtube/youtube_settings.h"
#include "util/xml_document.h"

namespace onlineupload::youtube {
namespace {

constexpr uint32_t kSmallReadChunk = 260;
constexpr uint32_t kQuickConnectTimeoutMs = 1000;

bool IsAssignable(const platform::DomNode& category) {
  for (const platform::DomNode& child : category.Children()) {
    if (child.Name() == u"yt:assignable") return true;
  }
  return false;
}

void AddAssignable(const platform::DomNode& list, CategoryList& categories) {
  for (const platform::DomNode& category : list.Children()) {
    if (!IsAssignable(category)) continue;
    std::u16string term;
    std::u16string label;
    if (category.GetAttribute(u"term", term) && category.GetAttribute(u"label", label))
      categories.Add(std::move(term), std::move(label));
  }
}

}  // namespace

bool ReadCategoryDocument(std::u16string_view document, CategoryList& categories,
                          std::u16string& scheme) {
  XmlDocument xml;
  int32_t status = kStatusFail;
  xml.Create(&status);
  bool read = false;
  if (status == kStatusOk && xml.LoadXml(document) == kStatusOk) {
    const platform::DomNode list = xml.SelectNode("app:categories");
    if (!list.IsNull()) {
      std::u16string named;
      if (list.GetAttribute(u"scheme", named)) scheme = named;
      AddAssignable(list, categories);
      read = true;
    }
  }
  xml.Close();
  return read;
}

bool LoadCategoryDocument(CategoryList& categories, std::u16string& scheme) {
  ServiceCall call;
  call.host = kDataApiHost;
  call.port = 80;
  call.verb = "GET";
  call.path = "/schemas/2007/categories.cat";
  call.connectTimeoutMs = kQuickConnectTimeoutMs;
  call.readChunk = kSmallReadChunk;
  const ServiceAnswer answer = PerformServiceCall(call);
  if (!answer.sent) return false;
  return ReadCategoryDocument(platform::ConvertNarrowToWide(answer.body), categories, scheme);
}

}  // namespace onlineupload::youtube
