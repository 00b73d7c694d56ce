/*
 * Lets Tremor read a Vorbis stream from memory. A Container_File pairs a raw data container with a
 * byte position, and the four callbacks keep that position between 0 and the container's size.
 * open_ogg hands the callbacks to ov_open_callbacks.
 */
#include "soundmodules/kavooggcallbacks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <kavo/kavorawdatacontainer.h>

namespace kavo {

namespace {

// A missing container reads as empty.
int64_t length_of(const Container_File& file) { return file.container ? file.container->get_size() : 0; }

}

size_t ogg_read(void* destination, size_t item_size, size_t item_count, void* source)
{
    auto* file = static_cast<Container_File*>(source);
    if (!file)
        return SIZE_MAX;
    if (item_size == 0)
        return 0;
    const int64_t left = std::max<int64_t>(0, length_of(*file) - file->position);
    // Saturates instead of wrapping when item_size * item_count overflows.
    const uint64_t wanted = item_count > UINT64_MAX / item_size ? UINT64_MAX : uint64_t(item_size) * item_count;
    const size_t count = size_t(std::min<uint64_t>(wanted, uint64_t(left)));
    if (count) {
        std::memcpy(destination, file->container->get_data_ptr() + file->position, count);
        file->position += int(count);
    }
    // Partial items still move the position: with 4-byte items and 10 bytes left, 10 bytes are
    // copied and the answer is 2.
    return count / item_size;
}

int ogg_seek(void* source, ogg_int64_t offset, int origin)
{
    auto* file = static_cast<Container_File*>(source);
    if (!file)
        return -1;
    // The low 32 bits are sign-extended, so 0xFFFFFFFF steps back one byte.
    const int64_t low = int32_t(uint32_t(uint64_t(offset)));
    const int64_t length = length_of(*file);
    int64_t target = low;
    if (origin == 1)
        target = file->position + low;
    else if (origin == 2)
        target = length + low;
    // For example, length 100 and the end plus 10 leave the position at 100.
    file->position = int(std::clamp<int64_t>(target, 0, length));
    return 0;
}

int ogg_close(void* source)
{
    auto* file = static_cast<Container_File*>(source);
    if (!file)
        return -1;
    delete file;
    return 0;
}

long ogg_tell(void* source)
{
    const auto* file = static_cast<const Container_File*>(source);
    return file ? file->position : -1;
}

int open_ogg(Container_File* source, OggVorbis_File* vorbis, const char* initial, long initial_bytes)
{
    const ov_callbacks callbacks = {ogg_read, ogg_seek, ogg_close, ogg_tell};
    return ov_open_callbacks(source, vorbis, initial, initial_bytes, callbacks);
}

}
