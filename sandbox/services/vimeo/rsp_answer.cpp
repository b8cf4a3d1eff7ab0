// rsp_answer.cpp - answers of the REST API in rsp XML or, asked with format=json, in its JSON form.
#include "sandbox/services/vimeo/rsp_answer.h"

#include "sandbox/hostile_answers.h"
#include "sandbox/responses.h"
#include "sandbox/services/vimeo/rfc5849_signature.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::vimeo {
namespace {

constexpr char kGeneratedIn[] = "0.0123";

std::string XmlText(const HostileValues* hostile, std::string_view value) {
  return hostile != nullptr ? AnswerXmlText(*hostile, value) : EscapeHtml(value);
}

std::string Json(const HostileValues* hostile, std::string_view value) {
  return hostile != nullptr ? AnswerJsonString(*hostile, value) : JsonString(value);
}

std::string Xml(const RspElement& element, const HostileValues* hostile) {
  std::string xml = "<" + element.name;
  for (const auto& [name, value] : element.attributes)
    xml += " " + name + "=\"" + XmlText(hostile, value) + "\"";
  if (element.text.empty() && element.children.empty()) return xml + "/>";
  xml += ">" + XmlText(hostile, element.text);
  for (const RspElement& child : element.children) xml += Xml(child, hostile);
  return xml + "</" + element.name + ">";
}

std::string JsonValue(const RspElement& element, const HostileValues* hostile);

// `"name":value` for each element, those listed with their namesakes in one array where the
// first of them stands.
std::string JsonMembers(const std::vector<RspElement>& elements, const HostileValues* hostile) {
  std::string json;
  for (size_t i = 0; i < elements.size(); ++i) {
    const RspElement& element = elements[i];
    bool earlier = false;
    for (size_t j = 0; j < i && element.listed; ++j)
      earlier = earlier || (elements[j].listed && elements[j].name == element.name);
    if (earlier) continue;
    json += (json.empty() ? "" : ",") + JsonString(element.name) + ":";
    if (!element.listed) {
      json += JsonValue(element, hostile);
      continue;
    }
    std::string list;
    for (size_t j = i; j < elements.size(); ++j) {
      if (elements[j].listed && elements[j].name == element.name)
        list += (list.empty() ? "" : ",") + JsonValue(elements[j], hostile);
    }
    json += "[" + list + "]";
  }
  return json;
}

std::string JsonValue(const RspElement& element, const HostileValues* hostile) {
  if (element.attributes.empty() && element.children.empty()) return Json(hostile, element.text);
  std::string json;
  for (const auto& [name, value] : element.attributes)
    json += (json.empty() ? "" : ",") + JsonString(name) + ":" + Json(hostile, value);
  const std::string children = JsonMembers(element.children, hostile);
  if (!children.empty()) json += (json.empty() ? "" : ",") + children;
  if (!element.text.empty())
    json += (json.empty() ? "" : ",") + std::string("\"_content\":") + Json(hostile, element.text);
  return "{" + json + "}";
}

Response Rsp(RspFormat format, const std::string& stat, const std::vector<RspElement>& content,
             const HostileValues* hostile) {
  if (format == RspFormat::kJson) {
    const std::string members = JsonMembers(content, hostile);
    return JsonResponse(200, std::string("{\"generated_in\":\"") + kGeneratedIn + "\",\"stat\":" +
                                 JsonString(stat) + (members.empty() ? "" : "," + members) + "}");
  }
  std::string xml;
  for (const RspElement& element : content) xml += Xml(element, hostile);
  return TextResponse(
      200,
      std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rsp generated_in=\"") +
          kGeneratedIn + "\" stat=\"" + EscapeHtml(stat) + "\">" + xml + "</rsp>\n",
      "text/xml; charset=utf-8");
}

}  // namespace

std::optional<RspFormat> RequestedFormat(const Request& request) {
  const auto parameters = CollectParameters(request);
  if (!parameters) return RspFormat::kXml;  // the signature check refuses it
  for (const OAuthParameter& parameter : *parameters) {
    if (parameter.name != "format") continue;
    if (parameter.value == "xml") return RspFormat::kXml;
    if (parameter.value == "json") return RspFormat::kJson;
    return std::nullopt;
  }
  return RspFormat::kXml;
}

Response RspOk(RspFormat format, const HostileValues& hostile,
               const std::vector<RspElement>& content) {
  return Rsp(format, "ok", content, &hostile);
}

Response RspFail(const RestError& error, const std::string& explanation, RspFormat format) {
  const RspElement err{
      "err",
      {{"code", std::to_string(error.code)}, {"expl", explanation}, {"msg", error.message}},
      "",
      {},
      false};
  return Rsp(format, "fail", {err}, nullptr);
}

}  // namespace onlineupload::sandbox::vimeo
