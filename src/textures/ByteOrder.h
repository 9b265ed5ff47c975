// Little-endian field reads for the BMP and TGA headers. Callers check the bounds first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

inline uint16_t ReadU16(std::span<const uint8_t> bytes, std::size_t offset) {
    return uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}

inline uint32_t ReadU32(std::span<const uint8_t> bytes, std::size_t offset) {
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 |
           uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24;
}

inline int32_t ReadI32(std::span<const uint8_t> bytes, std::size_t offset) {
    return int32_t(ReadU32(bytes, offset));
}
