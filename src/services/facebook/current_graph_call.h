// current_graph_call.h - one call to today's Graph API on graph.facebook.com, its answer read as
// JSON, and the encoding of the values its addresses and forms carry.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http.h"
#include "platform/json.h"

namespace onlineupload::facebook {

inline constexpr const char* kCurrentGraphHost = "graph.facebook.com";

struct GraphAnswer {
  bool sent = false;    // a whole answer arrived
  int32_t status = -1;  // its HTTP status
  std::string body;     // its text, kept as the service wrote it
  std::optional<platform::JsonValue> json;

  // A 2xx answer whose body is JSON.
  bool Ok() const { return sent && status / 100 == 2 && json.has_value(); }
};

// verb target ("/vN.N/...") on the Graph host; body (when not empty) goes as a form.
GraphAnswer CallGraph(const std::string& verb, const std::string& target,
                      const std::string& formBody = "",
                      std::shared_ptr<platform::HttpCancellation> cancellation = nullptr);

// A UTF-8 text percent-encoded for a query or form value: everything but unreserved characters.
std::string FormValue(std::string_view utf8);

}  // namespace onlineupload::facebook
