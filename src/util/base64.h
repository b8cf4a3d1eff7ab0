// base64.h - Base64 (RFC 4648, standard alphabet) in lines of 76 characters, for signatures.
#pragma once

#include <cstdint>

namespace onlineupload {

// The capacity EncodeBase64 demands for length input bytes (room for the line ends included).
int64_t Base64RequiredLength(uint32_t length);

// Writes the Base64 text of input to output, without terminator. *outputLength is the capacity
// on entry and the number of characters written on return. Complete 3-byte groups go in lines of
// at most 76 characters, each followed by CR LF except the very last line end, which is withdrawn;
// the padded last group follows. Returns 1, or 0 (nothing written) when a pointer is null or the
// capacity is below Base64RequiredLength(length).
int32_t EncodeBase64(const uint8_t* input, uint32_t length, char* output, int32_t* outputLength);

}  // namespace onlineupload
