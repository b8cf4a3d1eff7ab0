// connection_session.h - serves the requests of one connection: framing, faults, recording.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sandbox/server/body_file.h"
#include "sandbox/server/connection_slots.h"
#include "sandbox/server/http_server.h"
#include "sandbox/server/socket_stream.h"

namespace onlineupload::sandbox {

// What a session needs of its server.
class SessionHost {
 public:
  virtual ~SessionHost() = default;
  virtual uint64_t BodyLimit() const = 0;     // bytes of body kept in Request::body
  virtual uint64_t RawBodyLimit() const = 0;  // bytes of body kept in Request::raw
  // Bytes of body kept in memory; a longer body goes to a NewBodyFile (null: none to be had).
  virtual uint64_t MemoryBodyLimit() const = 0;
  virtual std::shared_ptr<BodyFile> NewBodyFile() = 0;
  virtual std::optional<Fault> TakeFault(const Request& request) = 0;
  virtual void Record(const Request& request) = 0;
  virtual Response Handle(const Request& request) = 0;
  // Called once a request is over; status 0 when no answer went out.
  virtual void Report(const Request& request, int status) = 0;
  // Sleeps up to milliseconds (forever when absent); false when the server stops meanwhile.
  virtual bool SleepUnlessStopped(std::optional<uint32_t> milliseconds) = 0;
};

class ConnectionSession {
 public:
  // idle (may be null) is told when the session waits for a request with nothing of it received.
  ConnectionSession(SocketStream& stream, bool secure, SessionHost& host,
                    IdleSince* idle = nullptr);
  void Run();  // until the peer closes, a request ends the connection, or the server stops

 private:
  enum class HeadRead { kComplete, kNothing, kPartial, kTooLarge };
  enum class ChunkedRead { kComplete, kEnded, kMalformed, kStopped };
  struct BodyFraming {
    bool chunked = false;
    uint64_t length = 0;  // announced by Content-Length; unknown ahead for a chunked body
  };

  bool ServeOne();  // true: keep the connection for another request
  HeadRead ReadHead(std::string& head);
  // false when the peer ends first; bytesPerSecond (0: no limit) paces a throttled peer.
  bool ReadBody(Request& request, uint64_t upTo, uint64_t bytesPerSecond = 0);
  // A Transfer-Encoding: chunked body, decoded into Request::body up to upTo bytes (kStopped
  // there); Request::raw keeps the bytes as they came, chunk lines and trailers included.
  ChunkedRead ReadChunkedBody(Request& request, uint64_t upTo);
  bool ReadMore();  // appends what the peer sends next to pending; false when it has ended
  void ConsumeChunked(Request& request, size_t bytes, bool content);
  std::optional<BodyFraming> Framing(Request& request);  // nullopt: request already refused
  // Reads the body as framing says and fault allows; false when it was refused meanwhile.
  bool ReadRequestBody(Request& request, const BodyFraming& framing,
                       const std::optional<Fault>& fault);
  bool AnswerFaulted(Request& request, const Fault& fault);
  bool Answer(const Request& request, Response response, const std::optional<Fault>& fault);
  bool WriteSlowly(std::string_view bytes, const Fault& fault);
  void Refuse(Request& request, int status, std::string_view why);
  int EndedEarlyStatus() const;
  void AppendBody(Request& request, std::string_view bytes);
  void StoreBody(Request& request, std::string_view bytes);  // the body only, not raw
  void StartBodyFile(Request& request);

  SocketStream& stream;
  bool secure;
  SessionHost& host;
  IdleSince* idle;
  bool abrupt = false;        // the connection ends without a goodbye (a dropped-connection fault)
  std::string pending;        // received bytes not yet consumed by a request
  uint64_t rawBodyBytes = 0;  // bytes of the current chunked body as sent, framing included
  std::shared_ptr<BodyFile> bodyFile;  // the current request's body, once too long for memory
  bool bodyFileFailed = false;         // it could not be created or written
};

}  // namespace onlineupload::sandbox
