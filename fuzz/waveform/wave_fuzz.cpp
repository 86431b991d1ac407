/*
 * Parses arbitrary bytes as a WAVE file, rebuilds a file from the format and samples found, and
 * aborts unless parsing that one gives the same again.
 */
#include "wave_fuzz.h"

#include <cstdlib>
#include <span>
#include <vector>

#include <vtdic/results.h>

#include "platform/riff_wave.h"

namespace fuzzwave {

int ParseWaveBytes(const uint8_t *data, size_t size) {
  using vtdic::platform::WaveFormat;
  const std::span<const uint8_t> bytes(data, size);
  WaveFormat format;
  std::span<const uint8_t> samples;
  const uint16_t result = vtdic::platform::ParseWave(bytes, &format, &samples);
  if (result != VTDIC_OK)
    return result;
  if (samples.data() < data || samples.data() + samples.size() > data + size)
    std::abort();
  if (format.channels < 1 || format.channels > 2 ||
      (format.bitsPerSample != 8 && format.bitsPerSample != 16))
    std::abort();
  std::vector<uint8_t> file;
  // Two 16-bit channels at 2^30 samples per second, for example, need 2^32 bytes per second, one
  // more than 32 bits hold.
  if (!vtdic::platform::WaveHeader(format, samples.size(), &file))
    return result; // a byte rate past 32 bits: such a file is not written
  file.insert(file.end(), samples.begin(), samples.end());
  // RIFF chunks are padded to an even length: 3 sample bytes get one zero, which the chunk's size
  // does not count.
  if (samples.size() % 2)
    file.push_back(0);
  WaveFormat again;
  std::span<const uint8_t> samplesAgain;
  // The four-iterator std::equal also compares lengths, so a pad byte read back as a sample would
  // abort.
  if (vtdic::platform::ParseWave(file, &again, &samplesAgain) != VTDIC_OK ||
      again.formatTag != format.formatTag || again.channels != format.channels ||
      again.samplesPerSecond != format.samplesPerSecond ||
      again.bitsPerSample != format.bitsPerSample ||
      !std::equal(samples.begin(), samples.end(), samplesAgain.begin(), samplesAgain.end()))
    std::abort();
  return result;
}

} // namespace fuzzwave
