// 32 looping DirectSound voices (mixed rates, mono and stereo, 8- and 16-bit, some panned) mixed into
// 44,100 Hz stereo on the pulled backend, against SDL_MixAudioFormat mixing the same voices, converted
// to the output format beforehand, one after another. Counters: ns per output frame for each side, their
// ratio (kavo / SDL), the real-time factor (seconds of audio per second of CPU) and allocations per block.

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <dsound.h>
#include <kavo_platform/testing.h>

#include "allocation_counter.h"

namespace {

namespace pt = kavo_platform::test;

// Voices 0 to 31 each get a Voice_Spec built from their index.
constexpr int VOICES = 32;
// This many frames are mixed per timed block on each side; at 4 bytes per stereo 16-bit frame,
// SDL's block writes 4,096 bytes.
constexpr uint32_t BLOCK_FRAMES = 1024;
constexpr uint32_t RATES[] = {44100, 22050, 11025, 48000, 32000};

struct Voice_Spec {
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
    LONG volume;
    LONG pan;

    // Every field is a function of the index. For i = 3 this gives 11025 Hz, two channels, 8 bits,
    // volume -150 and pan 900 - 5000 = -4100. Pan is nonzero only when i is a multiple of 3, from
    // -5000 at i = 0 to 4000 at i = 30.
    explicit Voice_Spec(int i)
        : rate(RATES[i % 5]), channels(uint16_t(1 + i % 2)), bits(i % 4 == 3 ? 8 : 16), volume(-50 * i),
          pan(i % 3 == 0 ? i * 300 - 5000 : 0)
    {
    }
    // Bytes per frame: two channels of 8 bits give 2, and two channels of 16 bits give 4.
    uint32_t block_align() const { return channels * bits / 8u; }
};

// One second of a tone in the voice's own format.
std::vector<uint8_t> tone(const Voice_Spec& v, int i)
{
    // There are rate frames of block_align bytes, sampled at 220 + 40 i Hz, plus 110 Hz on the
    // second channel. 8-bit samples are unsigned around 128; 16-bit samples are signed and copied
    // in native byte order.
    std::vector<uint8_t> bytes(v.rate * v.block_align());
    for (uint32_t frame = 0; frame < v.rate; ++frame)
        for (uint16_t c = 0; c < v.channels; ++c) {
            const double s = 0.3 * std::sin(2 * M_PI * (220.0 + 40 * i + 110 * c) * frame / v.rate);
            uint8_t* at = bytes.data() + frame * v.block_align() + c * v.bits / 8;
            if (v.bits == 8) {
                *at = uint8_t(128 + std::lround(s * 127));
            } else {
                const auto value = int16_t(std::lround(s * 32767));
                std::memcpy(at, &value, 2);
            }
        }
    return bytes;
}

class Kavo_Side {
public:
    // The test state is reset and the pulled audio backend chosen before DirectSoundCreate; the
    // window exists only to be passed to SetCooperativeLevel.
    Kavo_Side()
    {
        pt::reset_all();
        pt::set_audio_backend(pt::Audio_Backend::pulled);
        WNDCLASSA wc{};
        wc.lpfnWndProc = &DefWindowProcA;
        wc.lpszClassName = "KAVOBENCH";
        RegisterClassA(&wc);
        const HWND window =
            CreateWindowExA(0, "KAVOBENCH", "bench", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        DirectSoundCreate(nullptr, &ds_, nullptr);
        ds_->SetCooperativeLevel(window, DSSCL_NORMAL);
    }
    ~Kavo_Side()
    {
        for (IDirectSoundBuffer* buffer : buffers_)
            buffer->Release();
        ds_->Release();
        pt::reset_all();
    }

    void add(const Voice_Spec& v, const std::vector<uint8_t>& bytes)
    {
        // The format describes the voice as generated, so this buffer holds the tone unconverted,
        // unlike the SDL side's copy.
        WAVEFORMATEX format{WAVE_FORMAT_PCM, v.channels, v.rate, v.rate * v.block_align(), WORD(v.block_align()),
                            v.bits, 0};
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), 0x80EA, DWORD(bytes.size()), 0, &format, {}};
        IDirectSoundBuffer* buffer = nullptr;
        ds_->CreateSoundBuffer(&desc, &buffer, nullptr);
        void* p = nullptr;
        DWORD n = 0;
        // The whole buffer is locked and filled, then its volume and pan are set before it starts
        // looping.
        buffer->Lock(0, desc.dwBufferBytes, &p, &n, nullptr, nullptr, 0);
        std::memcpy(p, bytes.data(), n);
        buffer->Unlock(p, n, nullptr, 0);
        buffer->SetVolume(v.volume);
        buffer->SetPan(v.pan);
        buffer->Play(0, 0, DSBPLAY_LOOPING);
        buffers_.push_back(buffer);
    }

    // Renders BLOCK_FRAMES frames into out, which must hold BLOCK_FRAMES * 2 int16 values.
    void block(int16_t* out) { pt::audio_render_to(out, BLOCK_FRAMES); }

private:
    IDirectSound* ds_ = nullptr;
    std::vector<IDirectSoundBuffer*> buffers_;
};

class Sdl_Side {
public:
    void add(const Voice_Spec& v, const std::vector<uint8_t>& bytes)
    {
        SDL_AudioCVT cvt;
        // Each voice is converted once, before timing, to the 16-bit stereo 44,100 Hz output
        // format, so SDL's block only scales and adds samples.
        SDL_BuildAudioCVT(&cvt, v.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB, Uint8(v.channels), int(v.rate), AUDIO_S16SYS,
                          2, 44100);
        cvt.len = int(bytes.size());
        // Conversion in place needs a work buffer of len * len_mult bytes; afterwards len_cvt
        // bytes are valid, and these are trimmed to whole 4-byte frames.
        std::vector<uint8_t> work(size_t(cvt.len) * size_t(cvt.len_mult));
        std::memcpy(work.data(), bytes.data(), bytes.size());
        cvt.buf = work.data();
        SDL_ConvertAudio(&cvt);
        work.resize(size_t(cvt.len_cvt) / 4 * 4);
        // DirectSound volume is in hundredths of a decibel, and 10^(v / 2000) turns it into an
        // amplitude on SDL's 0 to 128 scale: -500 gives 128 * 0.562, about 72.
        voices_.push_back({std::move(work), 0, int(std::lround(128 * std::pow(10.0, v.volume / 2000.0)))});
    }

    void block(int16_t* out)
    {
        const uint32_t bytes = BLOCK_FRAMES * 4;
        std::memset(out, 0, bytes);
        for (Converted& v : voices_) {
            size_t done = 0;
            // The mix runs in chunks so that a voice which wraps mid-block continues from offset
            // 0. With 1,000 bytes left in a voice, those 1,000 are mixed, the offset wraps to 0
            // and the remaining 3,096 follow.
            while (done < bytes) {
                const size_t n = std::min<size_t>(bytes - done, v.samples.size() - v.offset);
                SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out) + done, v.samples.data() + v.offset, AUDIO_S16SYS,
                                   Uint32(n), v.volume);
                done += n;
                v.offset = (v.offset + n) % v.samples.size();
            }
        }
    }

private:
    struct Converted {
        std::vector<uint8_t> samples;
        size_t offset;
        int volume;
    };
    std::vector<Converted> voices_;
};

template <class Side>
double seconds_for_block(Side& side, int16_t* out)
{
    const auto start = std::chrono::steady_clock::now();
    side.block(out);
    // Passing out[0] through DoNotOptimize keeps the block's writes from being treated as unused.
    benchmark::DoNotOptimize(out[0]);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void mix_32_voices(benchmark::State& state)
{
    Kavo_Side kavo;
    Sdl_Side sdl;
    for (int i = 0; i < VOICES; ++i) {
        const Voice_Spec spec(i);
        const std::vector<uint8_t> bytes = tone(spec, i);
        kavo.add(spec, bytes);
        sdl.add(spec, bytes);
    }
    std::vector<int16_t> out(BLOCK_FRAMES * 2);
    // One untimed block runs on each side first, so work done on the first call stays out of the
    // timing.
    kavo.block(out.data());
    sdl.block(out.data());

    double kavo_seconds = 0;
    double sdl_seconds = 0;
    long kavo_allocations = 0;
    for (auto _ : state) {
        // Allocations are counted only around the kavo block.
        const long before = allocations.load();
        kavo_seconds += seconds_for_block(kavo, out.data());
        kavo_allocations += allocations.load() - before;
        sdl_seconds += seconds_for_block(sdl, out.data());
    }
    const double frames = double(state.iterations()) * BLOCK_FRAMES;
    state.counters["kavo_ns_per_frame"] = kavo_seconds / frames * 1e9;
    state.counters["sdl_ns_per_frame"] = sdl_seconds / frames * 1e9;
    state.counters["ratio"] = kavo_seconds / sdl_seconds;
    // This is seconds of audio per second of kavo time: 1,000 iterations are 1,024,000 frames,
    // about 23.2 s of audio.
    state.counters["realtime_factor"] = frames / 44100.0 / kavo_seconds;
    state.counters["allocations_per_block"] = double(kavo_allocations) / double(state.iterations());
}

BENCHMARK(mix_32_voices)->Unit(benchmark::kMicrosecond);

}
