/*
 * Decodes an Ogg Vorbis file held entirely in memory into 16-bit PCM. The Memory_Source callbacks
 * let the Tremor decoder read, seek and tell within the caller's buffer. Vorbis_File ties the
 * decoder's open and clear to one scope. `decode_ogg` checks the stream's format and length, then
 * reads in fixed-size chunks until the stated length is reached. It rejects any link whose channel
 * count or rate differs from the first link's.
 */
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/sound_codec.h"

namespace kavo_platform::sound {

namespace {

constexpr uint32_t MIN_RATE = 100;
constexpr uint32_t MAX_RATE = 200000;
// The size of the stack chunk each `ov_read` call fills.
constexpr int READ_BYTES = 4096;
// A stream's claimed length is not trusted for the first allocation.
constexpr uint64_t INITIAL_RESERVE = 1 << 20;

struct Memory_Source {
    const uint8_t* data;
    int64_t size;
    int64_t position;
};

// Only whole items are copied. For example, with 10 bytes left and a size of 4, the function
// copies 2 items (8 bytes) and returns 2.
size_t source_read(void* into, size_t size, size_t count, void* source)
{
    auto* s = static_cast<Memory_Source*>(source);
    if (size == 0 || count == 0)
        return 0;
    const auto left = static_cast<size_t>(s->size - s->position);
    const size_t items = std::min(count, left / size);
    std::memcpy(into, s->data + s->position, items * size);
    s->position += static_cast<int64_t>(items * size);
    return items;
}

// A target outside the buffer is clamped rather than refused. For example, with size 100 and
// position 40, SEEK_CUR -50 lands at 0, and SEEK_CUR +70 lands at 100.
int source_seek(void* source, ogg_int64_t offset, int whence)
{
    auto* s = static_cast<Memory_Source*>(source);
    const int64_t base = whence == SEEK_CUR ? s->position : whence == SEEK_END ? s->size : 0;
    // Clamped to [0, size] without overflow: base is within it.
    const int64_t target = offset < 0 ? (offset < -base ? 0 : base + offset)
                                      : (offset > s->size - base ? s->size : base + offset);
    s->position = target;
    return 0;
}

// Closing does nothing, because the bytes belong to the caller of `decode_ogg`.
int source_close(void*)
{
    return 0;
}

long source_tell(void* source)
{
    return static_cast<long>(static_cast<Memory_Source*>(source)->position);
}

// Holds the source beside the decoder state, so the pointer given to the callbacks stays valid for
// the decoder's whole life. Copying is deleted so that `ov_clear` runs once per successful open.
class Vorbis_File {
public:
    Vorbis_File(const uint8_t* data, size_t size) : source_{data, static_cast<int64_t>(size), 0}
    {
        const ov_callbacks callbacks = {&source_read, &source_seek, &source_close, &source_tell};
        open_ = ov_open_callbacks(&source_, &file_, nullptr, 0, callbacks) == 0;
    }
    ~Vorbis_File()
    {
        if (open_)
            ov_clear(&file_);
    }
    Vorbis_File(const Vorbis_File&) = delete;
    Vorbis_File& operator=(const Vorbis_File&) = delete;

    bool open() const { return open_; }
    OggVorbis_File* get() { return &file_; }

private:
    Memory_Source source_;
    OggVorbis_File file_{};
    bool open_ = false;
};

bool same_format(vorbis_info* info, int channels, long rate)
{
    return info && info->channels == channels && info->rate == rate;
}

}

Decode_Result decode_ogg(const uint8_t* data, size_t size, Decoded_Sound* out)
{
    Vorbis_File file(data, size);
    if (!file.open())
        return Decode_Result::invalid_data;
    vorbis_info* info = ov_info(file.get(), -1);
    if (!info)
        return Decode_Result::invalid_data;
    const int channels = info->channels;
    const long rate = info->rate;
    if ((channels != 1 && channels != 2) || rate < long(MIN_RATE) || rate > long(MAX_RATE))
        return Decode_Result::unsupported;
    // The total length in sample frames across all links. Zero or an error value means there is
    // nothing to decode.
    const ogg_int64_t total = ov_pcm_total(file.get(), -1);
    if (total <= 0)
        return Decode_Result::invalid_data;
    const uint64_t block_align = uint64_t(channels) * 2;
    // Comparing against the limit divided by the frame size keeps the multiplication on the next
    // line from overflowing.
    if (uint64_t(total) > MAX_SOUND_BYTES / block_align)
        return Decode_Result::too_large;
    const uint64_t bytes = uint64_t(total) * block_align;

    std::vector<uint8_t>& pcm = out->pcm;
    pcm.clear();
    pcm.reserve(std::min(bytes, INITIAL_RESERVE));
    char chunk[READ_BYTES];
    while (pcm.size() < bytes) {
        int link = 0;
        // A request never goes past the stated length, so the buffer cannot grow beyond `bytes`.
        const int ask = static_cast<int>(std::min<uint64_t>(READ_BYTES, bytes - pcm.size()));
        const long got = ov_read(file.get(), chunk, ask, &link);
        if (got == 0)
            break;
        // A hole marks a gap in the data, not an end, so reading continues.
        if (got == OV_HOLE)
            continue;
        if (got < 0 || got > ask)
            return Decode_Result::invalid_data;
        // Each chunk is checked against the link it came from, so a chained stream that switches
        // format mid-file fails instead of being mixed together.
        if (!same_format(ov_info(file.get(), link), channels, rate))
            return Decode_Result::unsupported;
        pcm.insert(pcm.end(), chunk, chunk + got);
    }
    // A stream that ends early may leave a partial frame. Trimming to a multiple of the frame size
    // keeps whole frames only.
    pcm.resize(pcm.size() - pcm.size() % block_align);
    if (pcm.empty())
        return Decode_Result::invalid_data;
    out->rate = static_cast<uint32_t>(rate);
    out->channels = static_cast<uint16_t>(channels);
    out->bits = 16;
    return Decode_Result::ok;
}

}
