#!/usr/bin/env python3
"""Synthesises test tones as WAV files and encodes Ogg Vorbis ones with oggenc (vorbis-tools).

usage: tools/make_audio.py <out-dir> <spec>...
  spec: name.wav|name.ogg[:seconds[:hz[:rate[:channels[:bits]]]]]
        defaults 0.25 s, 440 Hz, 44100 Hz, mono, 16-bit (bits apply to WAV only).
        A stereo tone plays hz on the left and 1.5 * hz on the right.
  e.g.  tools/make_audio.py examples/assets/sounds click.ogg:0.1:880 theme.ogg:4:220:44100:2
With no spec, writes the platform tests' files into <out-dir>.

Outputs are deterministic (fixed Ogg serial number), so they can be committed.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

PLATFORM_TEST_FILES = [
    "tone_mono_22050.ogg:0.25:440:22050:1",
    "tone_stereo_44100.ogg:0.2:330:44100:2",
]


def tone(seconds, hz, rate, channels, bits):
    frames = int(round(seconds * rate))
    fade = max(1, min(frames // 10, rate // 100))
    out = bytearray()
    for i in range(frames):
        envelope = min(1.0, i / fade, (frames - 1 - i) / fade)
        for c in range(channels):
            f = hz * (1.5 if c == 1 else 1.0)
            value = 0.5 * envelope * math.sin(2 * math.pi * f * i / rate)
            if bits == 8:
                out.append(128 + int(round(value * 127)))
            else:
                out += struct.pack("<h", int(round(value * 32767)))
    return bytes(out)


def write_wav(path, pcm, rate, channels, bits):
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(bits // 8)
        w.setframerate(rate)
        w.writeframes(pcm)


def make(out_dir, spec):
    parts = spec.split(":")
    name = parts[0]
    values = [float(parts[1]) if len(parts) > 1 else 0.25]
    defaults = [440, 44100, 1, 16]
    values += [int(parts[i + 2]) if len(parts) > i + 2 else d for i, d in enumerate(defaults)]
    seconds, hz, rate, channels, bits = values
    path = os.path.join(out_dir, name)
    if name.endswith(".wav"):
        write_wav(path, tone(seconds, hz, rate, channels, bits), rate, channels, bits)
    elif name.endswith(".ogg"):
        with tempfile.TemporaryDirectory() as tmp:
            source = os.path.join(tmp, "tone.wav")
            write_wav(source, tone(seconds, hz, rate, channels, 16), rate, channels, 16)
            subprocess.run(["oggenc", "--quiet", "--serial", "1", "-q", "2", "-o", path, source], check=True)
    else:
        sys.exit(f"make_audio: {name}: the name must end in .wav or .ogg")
    print(path)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for spec in sys.argv[2:] or PLATFORM_TEST_FILES:
        make(out_dir, spec)


if __name__ == "__main__":
    main()
