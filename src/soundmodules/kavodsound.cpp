/*
 * Loads a sound effect by decoding an Ogg Vorbis file completely into one static DirectSound
 * buffer of 16-bit PCM. load reads the file's bytes through the resource provider and opens them
 * with the Ogg callbacks. It then creates the buffer from the stream's channels, rate and length
 * and fills it with ov_read; the bytes go back to the provider afterwards. Releasing the buffer,
 * in unload, a reload or the destructor, first tells the manager to forget the sound. Volume and
 * pan are only stored here; channels combine them with their own.
 */
#include "soundmodules/kavodsound.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include <kavo/kavodsoundmanager.h>
#include <kavo/kavoerror.h>
#include <kavo/kavorawdatacontainer.h>
#include <kavo/kavoresourceprovider.h>
#include <kavo/kavoroot.h>

#include "soundmodules/kavooggcallbacks.h"

namespace kavo {

namespace {

// DSBCAPS_GLOBALFOCUS keeps the sound audible while the window is out of focus, and the CTRL flags
// let duplicates change their frequency, pan and volume.
const DWORD SOUND_BUFFER_FLAGS = DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN |
                                 DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;
// The buffer is declared as 16-bit PCM to match the samples ov_read writes.
const int BITS_PER_SAMPLE = 16;

}

DSound::DSound(const std::string& name, const std::string& filename, const std::string& group,
               DSound_Manager* manager)
    : volume_(1.0), pan_(0), filename_(filename), group_(group), manager_(manager), sound_buffer_(nullptr)
{
    name_ = name;
}

DSound::~DSound() { release_buffer(); }

void DSound::prepare() {}

void DSound::unprepare() {}

void DSound::load()
{
    // Loading a sound that is already loaded does nothing.
    if (is_loaded())
        return;
    load_sound(filename_, group_);
    // The state is set only after load_sound returns; a failure throws and leaves the state as it
    // was.
    load_state_ = loaded;
}

void DSound::unload()
{
    release_buffer();
    load_state_ = unloaded;
}

double DSound::get_volume() const { return volume_; }
void DSound::set_volume(double volume) { volume_ = volume; }
int DSound::get_pan() const { return pan_; }
void DSound::set_pan(int pan) { pan_ = pan; }

// Only a sound with a buffer can have channels (they duplicate it), and only its manager knows them.
void DSound::release_buffer()
{
    if (!sound_buffer_)
        return;
    // The manager is told first, so every channel releases its duplicate before the buffer it was
    // made from goes.
    manager_->forget_sound(this);
    sound_buffer_->Release();
    sound_buffer_ = nullptr;
}

void DSound::load_sound(const std::string& filename, const std::string& group)
{
    if (!load_ogg_sound(filename, group))
        throw sound_error(filename + " Load ogg sound failed.", __LINE__, __FILE__);
}

bool DSound::load_ogg_sound(const std::string& filename, const std::string& group)
{
    Root* root = Root::singleton();
    if (!root)
        throw scene_error("root object has not been created!", __LINE__, __FILE__);
    // A buffer left by an earlier failed load.
    release_buffer();

    Raw_Data_Container container;
    root->resource_provider()->load_raw_data_container(filename, container, group);
    Container_File* file = new Container_File(&container);
    OggVorbis_File vorbis;
    if (open_ogg(file, &vorbis, nullptr, 0) < 0) {
        ogg_close(file);
        return false;
    }
    // The result is kept so that the stream and the bytes are released whether or not decoding
    // worked.
    const bool decoded = decode_ogg(vorbis);
    // Closes the source, which deletes the Container_File.
    ov_clear(&vorbis);
    // The Vorbis stream reads from container's bytes, so they go back only after ov_clear.
    root->resource_provider()->unload_raw_data_container(container);
    return decoded;
}

bool DSound::decode_ogg(OggVorbis_File& vorbis)
{
    const vorbis_info* info = ov_info(&vorbis, -1);
    // With -1, ov_info and ov_pcm_total describe the whole stream. A negative ov_pcm_total, which
    // is an error, is refused by buffer_bytes.
    if (!info || !create_buffer(*info, ov_pcm_total(&vorbis, -1)))
        return false;

    void* locked = nullptr;
    DWORD locked_bytes = 0;
    // The whole buffer is locked at once; any non-zero result counts as failure.
    if (sound_buffer_->Lock(0, size_, &locked, &locked_bytes, nullptr, nullptr, 0) != 0)
        return false;
    char* write = static_cast<char*>(locked);
    int64_t left = locked_bytes;
    // ov_read returns at most what is asked for, so the loop reads until the buffer is full. For
    // example, 44100 stereo samples need 176400 bytes, and left counts down to 0 over many reads.
    while (left > 0) {
        int link = 0;
        const long read = ov_read(&vorbis, write, int(std::min<int64_t>(left, INT_MAX)), &link);
        // End of stream (0) or an error (negative) stops the loop early; left then stays above
        // zero and the load fails.
        if (read <= 0)
            break;
        write += read;
        left -= read;
    }
    sound_buffer_->Unlock(locked, locked_bytes, nullptr, 0);
    return left == 0;
}

bool DSound::buffer_bytes(int64_t samples, int block_align, uint32_t* bytes)
{
    // For example, 44100 samples at block_align 4 give 176400 bytes. Checking by division refuses
    // any product above DSBSIZE_MAX without overflowing.
    if (samples <= 0 || block_align <= 0 || samples > int64_t(DSBSIZE_MAX) / block_align)
        return false;
    *bytes = uint32_t(samples * block_align);
    return true;
}

bool DSound::create_buffer(const vorbis_info& info, ogg_int64_t samples)
{
    IDirectSound* direct_sound = manager_ ? manager_->get_direct_sound() : nullptr;
    // Only mono or stereo with a positive rate is accepted. The rate cap keeps block_align * rate,
    // which is at most 4 * rate, within 32 bits for nAvgBytesPerSec.
    if (!direct_sound || info.channels < 1 || info.channels > 2 || info.rate <= 0 ||
        int64_t(info.rate) > int64_t(UINT32_MAX / 4))
        return false;
    // 16 bits is 2 bytes per channel, so mono gives 2 and stereo 4.
    const int block_align = info.channels * BITS_PER_SAMPLE / 8;
    uint32_t bytes = 0;
    if (!buffer_bytes(samples, block_align, &bytes))
        return false;
    // size_ holds the byte count that decode_ogg later locks and fills.
    size_ = bytes;

    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = WORD(info.channels);
    format.nSamplesPerSec = DWORD(info.rate);
    format.wBitsPerSample = BITS_PER_SAMPLE;
    format.nBlockAlign = WORD(block_align);
    format.nAvgBytesPerSec = DWORD(block_align * info.rate);
    format.cbSize = 0;

    DSBUFFERDESC description = {};
    description.dwSize = sizeof(description);
    description.dwFlags = SOUND_BUFFER_FLAGS;
    description.dwBufferBytes = size_;
    description.dwReserved = 0;
    description.lpwfxFormat = &format;

    IDirectSoundBuffer* buffer = nullptr;
    if (direct_sound->CreateSoundBuffer(&description, &buffer, nullptr) != 0)
        return false;
    // sound_buffer_ is set only on success, so a failed create leaves it null.
    sound_buffer_ = buffer;
    return true;
}

}
