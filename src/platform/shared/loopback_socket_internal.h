// loopback_socket_internal.h - the few socket operations the loopback listener needs, one
// implementation per backend (POSIX sockets, Winsock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace onlineupload::platform {

using LoopbackSocket = intptr_t;
inline constexpr LoopbackSocket kNoLoopbackSocket = -1;

// A listening TCP socket bound to 127.0.0.1 on a port the system picks (*port receives it), no
// address reuse; kNoLoopbackSocket on failure.
LoopbackSocket OpenLoopbackListener(uint16_t* port);
// The next connection, or kNoLoopbackSocket when none arrived within timeoutMs or on failure.
LoopbackSocket AcceptLoopbackConnection(LoopbackSocket listener, uint32_t timeoutMs);
// The index of the first of count sockets that is readable (a listener: a connection waits) or
// whose peer closed, within timeoutMs; -1 when none is, or on failure.
int FirstReadable(const LoopbackSocket* sockets, size_t count, uint32_t timeoutMs);
// Bytes received into buffer: > 0 read, 0 the peer closed, < 0 a failure or nothing within
// timeoutMs.
int ReceiveFromLoopback(LoopbackSocket connection, char* buffer, size_t size, uint32_t timeoutMs);
// Sends all of data (a peer that left is not a failure the listener acts on).
void SendToLoopback(LoopbackSocket connection, std::string_view data);
void CloseLoopbackConnection(LoopbackSocket connection);
void CloseLoopbackListener(LoopbackSocket listener);

}  // namespace onlineupload::platform
