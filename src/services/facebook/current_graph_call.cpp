// current_graph_call.cpp - one call to today's Graph API on graph.facebook.com, its answer read as
// JSON, and the encoding of the values its addresses and forms carry.
#include "services/facebook/current_graph_call.h"

#include "net/service_call.h"

namespace onlineupload::facebook {

GraphAnswer CallGraph(const std::string& verb, const std::string& target,
                      const std::string& formBody,
                      std::shared_ptr<platform::HttpCancellation> cancellation) {
  ServiceCall call;
  call.host = kCurrentGraphHost;
  call.port = 443;
  call.verb = verb;
  call.path = target;
  if (!formBody.empty()) call.headers = "Content-Type: application/x-www-form-urlencoded\n";
  call.body = formBody;
  call.cancellation = std::move(cancellation);
  const ServiceAnswer answer = PerformServiceCall(call);
  GraphAnswer graph;
  graph.sent = answer.sent;
  graph.status = answer.statusCode;
  graph.body = answer.body;
  if (answer.sent) graph.json = platform::ParseJson(answer.body);
  return graph;
}

std::string FormValue(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= 'a' && byte <= 'z') || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 15];
    }
  }
  return encoded;
}

}  // namespace onlineupload::facebook
