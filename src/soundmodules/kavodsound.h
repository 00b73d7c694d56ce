#ifndef KAVO_DSOUND_H
#define KAVO_DSOUND_H

#include <cstdint>
#include <string>

#include <dsound.h>
#include <tremor/ivorbisfile.h>

#include <kavo/kavosound.h>

namespace kavo {

class DSound_Manager;

// A sound effect: one Ogg Vorbis file decoded whole into a static DirectSound buffer at load. Channels
// play duplicates of that buffer.
class DSound : public Sound {
public:
    DSound(const std::string& name, const std::string& filename, const std::string& group, DSound_Manager* manager);
    // Releases the buffer of a sound deleted while loaded, as unload does.
    ~DSound() override;
    // A copy would release the buffer twice.
    DSound(const DSound&) = delete;
    DSound& operator=(const DSound&) = delete;

    void prepare() override;
    void unprepare() override;
    void load() override;
    // The channels that copy the sound are silenced and forget it first; they keep their slots.
    void unload() override;

    double get_volume() const override;
    // Channels take the new volume or pan when they next apply their own.
    void set_volume(double volume) override;
    int get_pan() const override;
    void set_pan(int pan) override;

    IDirectSoundBuffer* get_sound_buffer() const { return sound_buffer_; }

    // The byte size of a stream of samples (per channel) in frames of block_align bytes, computed in
    // 64 bits; false for an unknown or empty length and for one no DirectSound buffer can hold.
    static bool buffer_bytes(int64_t samples, int block_align, uint32_t* bytes);

private:
    void load_sound(const std::string& filename, const std::string& group);
    bool load_ogg_sound(const std::string& filename, const std::string& group);
    bool decode_ogg(OggVorbis_File& vorbis);
    bool create_buffer(const vorbis_info& info, ogg_int64_t samples);
    void release_buffer();

    double volume_;
    int pan_;
    std::string filename_;
    std::string group_;
    DSound_Manager* manager_;
    IDirectSoundBuffer* sound_buffer_;
};

}

#endif
