// rsp_xml.cpp - answers in the REST API's rsp XML: stat="ok" with content, or stat="fail" with an
// err element carrying code, msg and expl.
#include "sandbox/services/vimeo/rsp_xml.h"

#include "sandbox/responses.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::vimeo {
namespace {

Response Rsp(const std::string& stat, const std::string& content) {
  return TextResponse(200,
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rsp generated_in=\"0.0123\"" +
                          XmlAttribute("stat", stat) + ">" + content + "</rsp>\n",
                      "text/xml; charset=utf-8");
}

}  // namespace

std::string XmlAttribute(std::string_view name, std::string_view value) {
  return " " + std::string(name) + "=\"" + EscapeHtml(value) + "\"";
}

Response RspOk(const std::string& content) { return Rsp("ok", content); }

Response RspFail(const RestError& error, const std::string& explanation) {
  return Rsp("fail", "<err" + XmlAttribute("code", std::to_string(error.code)) +
                         XmlAttribute("expl", explanation) + XmlAttribute("msg", error.message) +
                         "/>");
}

}  // namespace onlineupload::sandbox::vimeo
