/*
 * Inline readers that build integers from unaligned bytes in any host byte order: bytes 01 02 03
 * 04 give 0x04030201 through read_u32 and 0x01020304 through read_u32_be.
 */
#ifndef KAVO_PLATFORM_CORE_LITTLE_ENDIAN_H
#define KAVO_PLATFORM_CORE_LITTLE_ENDIAN_H

#include <cstdint>

// Byte-order readers shared by the file decoders (images, sounds).
namespace kavo_platform::core {

inline uint16_t read_u16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t read_u32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint32_t read_u32_be(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}

#endif
