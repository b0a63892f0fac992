#!/usr/bin/python3
"""Level and pitch of stretches of a recording that OpenAL Soft's wave
writer made (RIFF WAVE, PCM or float samples, plain or extensible format).

  SoundLevels.py FILE NAME:FROM:TO ...
  SoundLevels.py --at-sizes FILE NAME:SIZE:FROM:TO ...

FROM and TO are seconds before the recording's end; with --at-sizes they
are seconds from the moment the file had grown to SIZE bytes (negative:
before it), which does not depend on when the program closed the device.
For each stretch it
prints one line: NAME, the root-mean-square level (full scale 1) and the
frequency of the strongest tone between 300 and 2000 Hz, where the jet's
whine sits."""
import struct
import sys

import numpy

PCM, FLOAT, EXTENSIBLE = 1, 3, 0xFFFE


def read_wave(path):
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: no RIFF WAVE file")
    at, fmt, samples = 12, None, None
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if kind == b"fmt ":
            tag, channels, rate = struct.unpack("<HHI", body[:8])
            bits = struct.unpack("<H", body[14:16])[0]
            if tag == EXTENSIBLE:
                tag = struct.unpack("<H", body[24:26])[0]
            fmt = (tag, channels, rate, bits)
        elif kind == b"data":
            samples, data_start = body, at + 8
        at += 8 + size + (size & 1)
    tag, channels, rate, bits = fmt
    if tag == FLOAT and bits == 32:
        values = numpy.frombuffer(samples[:len(samples) // 4 * 4], dtype="<f4").astype(float)
    elif tag == PCM and bits == 16:
        values = numpy.frombuffer(samples[:len(samples) // 2 * 2], dtype="<i2") / 32768.0
    elif tag == PCM and bits == 8:
        values = (numpy.frombuffer(samples, dtype="u1") - 128) / 128.0
    else:
        sys.exit(f"{path}: format {tag}, {bits} bits: not read here")
    values = values[:len(values) // channels * channels].reshape(-1, channels).mean(axis=1)
    return values, rate, data_start, channels * bits // 8


def main():
    arguments = sys.argv[1:]
    at_sizes = arguments[0] == "--at-sizes"
    if at_sizes:
        arguments = arguments[1:]
    values, rate, data_start, frame_bytes = read_wave(arguments[0])
    print(f"recording {len(values) / rate:.2f} s at {rate} Hz")
    for stretch in arguments[1:]:
        if at_sizes:
            name, size, start, end = stretch.split(":")
            moment = (int(size) - data_start) // frame_bytes
            first = min(len(values), max(0, moment + int(float(start) * rate)))
            last = min(len(values), max(first, moment + int(float(end) * rate)))
        else:
            name, start, end = stretch.split(":")
            first = max(0, len(values) - int(float(start) * rate))
            last = max(first, len(values) - int(float(end) * rate))
        part = values[first:last]
        if len(part) < rate // 10:
            print(f"{name} 0 0")
            continue
        level = float(numpy.sqrt(numpy.mean(part ** 2)))
        spectrum = numpy.abs(numpy.fft.rfft(part * numpy.hanning(len(part))))
        hertz = numpy.fft.rfftfreq(len(part), 1.0 / rate)
        band = (hertz >= 300) & (hertz <= 2000)
        tone = float(hertz[band][numpy.argmax(spectrum[band])]) if level > 0 else 0.0
        print(f"{name} {level:.5f} {tone:.1f}")


main()
