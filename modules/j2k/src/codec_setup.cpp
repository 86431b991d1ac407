#include "codec_setup.h"

#include <algorithm>

namespace vtj2k {

namespace {

constexpr uint64_t kSamplesPerThread = 256 * 256; // below this, starting threads costs more
constexpr int kMaxThreads = 8;

void ignoreMessage(const char *, void *) {}

void silence(opj_codec_t *codec) {
  opj_set_info_handler(codec, ignoreMessage, nullptr);
  opj_set_warning_handler(codec, ignoreMessage, nullptr);
  opj_set_error_handler(codec, ignoreMessage, nullptr);
}

// Always called, so that OpenJPEG's own environment variable never decides. It fails only in a
// build of OpenJPEG without threads, where the codec runs on the calling thread anyway.
void setThreads(opj_codec_t *codec, int threads) { opj_codec_set_threads(codec, threads); }

} // namespace

int threadsFor(int requested, uint64_t samples) {
  if (requested > 0) {
    return requested;
  }
  if (!opj_has_thread_support()) {
    return 1;
  }
  const uint64_t useful = std::max<uint64_t>(1, samples / kSamplesPerThread);
  const int cpus = std::max(1, opj_get_num_cpus());
  return static_cast<int>(std::min<uint64_t>({useful, uint64_t(cpus), kMaxThreads}));
}

CodecHandle makeDecoder(bool jp2, int threads) {
  CodecHandle codec(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
  if (!codec) {
    return codec;
  }
  silence(codec.get());
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  parameters.flags |= OPJ_DPARAMETERS_IGNORE_PCLR_CMAP_CDEF_FLAG;
  if (!opj_setup_decoder(codec.get(), &parameters) ||
      !opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE)) {
    codec.reset();
    return codec;
  }
  setThreads(codec.get(), threads);
  return codec;
}

CodecHandle makeEncoder(opj_cparameters_t &parameters, opj_image_t &image, int threads) {
  CodecHandle codec(opj_create_compress(OPJ_CODEC_J2K));
  if (!codec) {
    return codec;
  }
  silence(codec.get());
  if (!opj_setup_encoder(codec.get(), &parameters, &image)) {
    codec.reset();
    return codec;
  }
  setThreads(codec.get(), threads);
  return codec;
}

} // namespace vtj2k
