// socket_counters_internal.h - what the kernel counts on a connected TCP socket.
#pragma once

#include <cstdint>
#include <optional>

namespace onlineupload::platform {

// Bytes received on the connection so far, every byte as it arrives, whatever the protocol
// above makes of it; nullopt where the system does not tell.
std::optional<uint64_t> SocketBytesReceived(int socket);

}  // namespace onlineupload::platform
