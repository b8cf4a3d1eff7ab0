// socket_counters_internal.h - what the kernel tells of a TCP socket: whether it reached its peer
// and how many bytes went each way.
#pragma once

#include <cstdint>
#include <optional>

namespace onlineupload::platform {

// Bytes the connection moved so far, every byte as it arrives or as the peer acknowledges it,
// whatever the protocol above makes of them.
struct SocketTraffic {
  uint64_t received = 0;
  uint64_t acknowledged = 0;  // of the bytes sent, those the peer confirmed
};

// nullopt where the system does not tell.
std::optional<SocketTraffic> SocketBytesMoved(int socket);

// The connection to the peer stands (a connect still under way does not).
bool SocketReachedPeer(int socket);

}  // namespace onlineupload::platform
