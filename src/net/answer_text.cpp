// answer_text.cpp - gathers the body of an answer as text, up to the answer limit.
#include "net/answer_text.h"

#include <cstdint>
#include <vector>

#include "net/answer_limit.h"

namespace onlineupload {

bool ReadAnswerText(platform::HttpRequest& http, std::string& text) {
  text.clear();
  std::vector<char> chunk;
  uint64_t received = 0;
  for (;;) {
    uint32_t available = 0;
    if (!http.QueryDataAvailable(available)) return true;
    chunk.resize(static_cast<size_t>(available) + 1);
    uint32_t bytesRead = 0;
    if (!http.Read(chunk.data(), available, bytesRead) || bytesRead == 0) return true;
    received += bytesRead;
    if (received > kAnswerLimit) {
      std::string().swap(text);
      return false;
    }
    chunk[bytesRead] = 0;
    text.append(chunk.data());
  }
}

}  // namespace onlineupload
