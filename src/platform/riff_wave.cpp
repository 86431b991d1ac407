/*
 * Turns the bytes of a WAVE file into a format and a run of samples, and back. ReadWaveFile loads
 * the whole file, has ParseWave walk its chunks and CheckFormat judge the format found, then hands
 * over the file's own buffer cut down to the samples. WriteWaveFile builds the header in memory
 * first, so sizes that do not fit are refused before the disk is touched, then fills a temporary
 * file and swaps it in. Numbers are assembled byte by byte in little-endian order, so the host's
 * byte order plays no part.
 */
#include "platform/riff_wave.h"

#include <cstring>
#include <new>
#include <string>

#include <vtdic/results.h>

#include "platform/posix_file.h"
#include "platform/replace_file.h"
#include "platform/temp_file.h"

namespace vtdic::platform {
namespace {

constexpr size_t kChunkHeader = 8;
constexpr size_t kRiffHeader = 12; // "RIFF", size, "WAVE"
constexpr uint32_t kMinimumFormat = 16;
constexpr uint32_t kWrittenFormat = 18; // with a zero extra size
// The RIFF size field does not count its own id and length, so a file may be 8 bytes longer than
// the largest 32-bit number.
constexpr uint64_t kLargestRiff = 0xFFFFFFFFull + kChunkHeader;

uint16_t Word(const uint8_t *bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }
// The cast comes before the shift: a uint16_t would be promoted to int, and a high half of 0x8000
// or more shifted by 16 would not fit in it.
uint32_t Long(const uint8_t *bytes) {
  return Word(bytes) | static_cast<uint32_t>(Word(bytes + 2)) << 16;
}
bool Is(const uint8_t *bytes, const char *id) { return std::memcmp(bytes, id, 4) == 0; }

void PutWord(std::vector<uint8_t> &out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
void PutLong(std::vector<uint8_t> &out, uint32_t value) {
  PutWord(out, static_cast<uint16_t>(value));
  PutWord(out, static_cast<uint16_t>(value >> 16));
}
void PutId(std::vector<uint8_t> &out, const char *id) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(id[i]));
}

// The order of the tests decides the code: an unknown tag answers VTDIC_ERR_NOT_DICOM whatever its
// width, while 24-bit PCM or 16-bit A-law gets as far as the width test and answers
// VTDIC_ERR_READ.
uint16_t CheckFormat(const WaveFormat &format) {
  const bool companded = format.formatTag == kWaveALaw || format.formatTag == kWaveMuLaw;
  if (format.formatTag != kWavePcm && !companded)
    return VTDIC_ERR_NOT_DICOM;
  if (format.channels == 0)
    return VTDIC_ERR_READ;
  if (format.channels > 2)
    return VTDIC_ERR_NOT_DICOM;
  const bool widthKnown = format.bitsPerSample == 8 || (!companded && format.bitsPerSample == 16);
  return widthKnown ? VTDIC_OK : VTDIC_ERR_READ;
}

} // namespace

uint16_t ParseWave(std::span<const uint8_t> bytes, WaveFormat *format,
                   std::span<const uint8_t> *data) {
  if (bytes.size() < kRiffHeader || !Is(bytes.data(), "RIFF") || !Is(bytes.data() + 8, "WAVE"))
    return VTDIC_ERR_READ;
  bool formatFound = false, dataFound = false;
  size_t position = kRiffHeader;
  // position never passes the end, so the subtraction cannot wrap. The walk stops once both chunks
  // are found, in either order, and what follows them is not looked at.
  while ((!formatFound || !dataFound) && bytes.size() - position >= kChunkHeader) {
    const uint8_t *header = bytes.data() + position;
    const uint32_t length = Long(header + 4);
    position += kChunkHeader;
    // Compared with the bytes left rather than as a sum, which could wrap where size_t has 32
    // bits.
    if (length > bytes.size() - position)
      return VTDIC_ERR_READ;
    const uint8_t *body = bytes.data() + position;
    if (Is(header, "fmt ") && !formatFound) {
      if (length < kMinimumFormat)
        return VTDIC_ERR_READ;
      // The byte rate at offset 8 and the block align at 12 are not read; WaveHeader computes both
      // from the other fields.
      format->formatTag = Word(body);
      format->channels = Word(body + 2);
      format->samplesPerSecond = Long(body + 4);
      format->bitsPerSample = Word(body + 14);
      formatFound = true;
    } else if (Is(header, "data") && !dataFound) {
      *data = bytes.subspan(position, length);
      dataFound = true;
    }
    // The pad byte after an odd chunk may be missing at the end of the file.
    position += length;
    // A 5-byte body at position 20 moves position to 25 and then to 26, unless 25 is already the
    // end.
    position += (length & 1) && position < bytes.size() ? 1 : 0;
  }
  if (!formatFound || !dataFound)
    return VTDIC_ERR_READ;
  return CheckFormat(*format);
}

uint16_t ReadWaveFile(const char *name, WaveFormat *format, std::vector<uint8_t> *data) {
  FileOpenMode mode;
  mode.read = true;
  const int fd = OpenFile(name, mode);
  if (fd < 0)
    return VTDIC_ERR_OPEN;
  const int64_t size = FileSize(fd);
  uint16_t result = VTDIC_OK;
  std::vector<uint8_t> bytes;
  // Tested before the buffer is sized, so an oversized file costs no memory.
  if (size < 0 || static_cast<uint64_t>(size) > kLargestRiff) {
    result = VTDIC_ERR_READ;
  } else {
    try {
      bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc &) {
      result = VTDIC_ERR_MEMORY;
    }
    // A short read is a failure too, for instance when the file shrank after its size was taken.
    if (result == VTDIC_OK && ReadAt(fd, bytes.data(), bytes.size(), 0) != size)
      result = VTDIC_ERR_READ;
  }
  CloseFile(fd);
  std::span<const uint8_t> samples;
  if (result == VTDIC_OK)
    result = ParseWave(bytes, format, &samples);
  if (result != VTDIC_OK)
    return result;
  // The samples move to the front of the file's bytes, which become the data.
  const size_t offset = static_cast<size_t>(samples.data() - bytes.data());
  // Offset and length are taken before bytes is resized, because samples points into it.
  const size_t length = samples.size();
  std::memmove(bytes.data(), bytes.data() + offset, length);
  bytes.resize(length);
  *data = std::move(bytes);
  return VTDIC_OK;
}

bool WaveHeader(const WaveFormat &format, size_t dataSize, std::vector<uint8_t> *header) {
  // Bits are rounded up to whole bytes: two channels of 16 bits give 2 * ((16 + 7) / 8) = 4.
  const uint32_t blockAlign = format.channels * ((format.bitsPerSample + 7u) / 8u);
  const uint64_t byteRate = uint64_t{format.samplesPerSecond} * blockAlign;
  // Summed in 64 bits so that the test below sees the true size. The fixed parts make 38, so 101
  // bytes of data and their pad byte give 140.
  const uint64_t riffSize =
      4 + kChunkHeader + kWrittenFormat + kChunkHeader + uint64_t{dataSize} + (dataSize & 1);
  if (byteRate > 0xFFFFFFFFu || riffSize > 0xFFFFFFFFu || blockAlign > 0xFFFF)
    return false;
  header->clear();
  PutId(*header, "RIFF");
  PutLong(*header, static_cast<uint32_t>(riffSize));
  PutId(*header, "WAVE");
  PutId(*header, "fmt ");
  PutLong(*header, kWrittenFormat);
  PutWord(*header, format.formatTag);
  PutWord(*header, format.channels);
  PutLong(*header, format.samplesPerSecond);
  PutLong(*header, static_cast<uint32_t>(byteRate));
  PutWord(*header, static_cast<uint16_t>(blockAlign));
  PutWord(*header, format.bitsPerSample);
  PutWord(*header, 0); // no extra format bytes
  PutId(*header, "data");
  PutLong(*header, static_cast<uint32_t>(dataSize));
  return true;
}

uint16_t WriteWaveFile(const char *name, const WaveFormat &format, std::span<const uint8_t> data) {
  std::vector<uint8_t> header;
  if (!name || !WaveHeader(format, data.size(), &header))
    return VTDIC_ERR_ARGUMENT;
  const bool pad = data.size() & 1;
  const std::string target = LinkTarget(name);
  if (!IsReplaceable(target))
    return VTDIC_ERR_OPEN;
  std::string temporary;
  // A rename works only within one file system, hence the target's own folder. Mode 0666 less the
  // umask suits a new file; ReplaceFile puts an existing target's bits in its place.
  const int fd = CreateTempFile(FolderOf(target), false, &temporary, 0666);
  if (fd < 0)
    return VTDIC_ERR_OPEN;
  const uint8_t zero = 0;
  const bool written =
      WriteAt(fd, header.data(), header.size(), 0) == static_cast<int64_t>(header.size()) &&
      (data.empty() ||
       WriteAt(fd, data.data(), data.size(), header.size()) == static_cast<int64_t>(data.size())) &&
      (!pad || WriteAt(fd, &zero, 1, header.size() + data.size()) == 1);
  // The file is closed even after a failed write, and a failing close counts as a failed write,
  // since some file systems report the error only then.
  const bool closed = CloseFile(fd);
  if (written && closed && ReplaceFile(temporary, target))
    return VTDIC_OK;
  RemoveFile(temporary.c_str());
  return VTDIC_ERR_WRITE;
}

} // namespace vtdic::platform
