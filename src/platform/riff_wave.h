// RIFF WAVE audio files: the format and sample bytes of one, read and written. PCM of 8 or 16
// bits, A-law and mu-law of 8 bits, one or two channels.
#ifndef VTDIC_PLATFORM_RIFF_WAVE_H
#define VTDIC_PLATFORM_RIFF_WAVE_H

#include <cstdint>
#include <span>
#include <vector>

namespace vtdic::platform {

constexpr uint16_t kWavePcm = 1;
constexpr uint16_t kWaveALaw = 6;
constexpr uint16_t kWaveMuLaw = 7;

struct WaveFormat {
  uint16_t formatTag = kWavePcm;
  uint16_t channels = 1;
  uint32_t samplesPerSecond = 0;
  uint16_t bitsPerSample = 8;
};

// Finds the format and the data chunk in the bytes of a file. Chunks are walked with their pad
// bytes, every length bounded by the bytes given; a format chunk of 16 bytes or more is read;
// chunks other than "fmt " and "data" are skipped. 0; 4 when it is no RIFF WAVE file with a
// format and a data chunk, a chunk passes the end, there are no channels, or the sample width
// is not 8 or 16 bits for PCM, 8 for A-law and mu-law; 8 for another format (the extensible
// one included) or more than two channels.
uint16_t ParseWave(std::span<const uint8_t> bytes, WaveFormat *format,
                   std::span<const uint8_t> *data);

// The whole file through ParseWave; data receives the data chunk's bytes. 3 when it cannot be
// opened, 4 when it cannot be read or is too large for RIFF, 2 when memory runs out.
uint16_t ReadWaveFile(const char *name, WaveFormat *format, std::vector<uint8_t> *data);

// The bytes before the samples of a file of dataSize bytes: the RIFF header, an 18-byte format
// chunk and the data chunk's header. False when the file would pass 4 GiB or the byte rate 32
// bits. A pad byte follows odd data, and the RIFF size counts it.
bool WaveHeader(const WaveFormat &format, size_t dataSize, std::vector<uint8_t> *header);

// Writes WaveHeader's bytes and the data (a pad byte after odd data, counted in the RIFF
// size) under a temporary name beside the target, renamed over it when complete. 9 when the
// file would pass 4 GiB or the byte rate 32 bits (nothing is touched), 3 when it cannot be
// created, 5 when a write fails (an existing file stays as it was).
uint16_t WriteWaveFile(const char *name, const WaveFormat &format, std::span<const uint8_t> data);

} // namespace vtdic::platform

#endif
