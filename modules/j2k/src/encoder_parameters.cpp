/*
 * Checks the caller's options and quality, then translates them into OpenJPEG's parameter
 * structure. Validation comes first because the later casts to int and to the progression enum
 * keep their values only for options that passed it.
 */
#include "encoder_parameters.h"

#include <limits>

namespace vtj2k {

namespace {

// OpenJPEG takes the grid values as int.
bool fitsInt(uint32_t value) { return value <= uint32_t{std::numeric_limits<int>::max()}; }

} // namespace

int makeEncoderParameters(const _tagFILEJ2KOPTIONS &options, int32_t quality, uint32_t components,
                          opj_cparameters_t &parameters) {
  if (!VtJ2kOptionsValid(&options) || !fitsInt(options.tileWidth) || !fitsInt(options.tileHeight) ||
      !fitsInt(options.tileOffsetX) || !fitsInt(options.tileOffsetY) ||
      !fitsInt(options.imageOffsetX) || !fitsInt(options.imageOffsetY)) {
    return VTJ2K_ERROR_OPTIONS;
  }
  // A negative quality is refused for lossless coding as well, although the rate below then
  // ignores the value.
  if (quality < 0) {
    return VTJ2K_ERROR_ARGUMENT;
  }
  // This fills the whole structure, so it has to come before the assignments below, which override
  // single defaults.
  opj_set_default_encoder_parameters(&parameters);
  const bool lossless = options.compressionControl == 0;
  parameters.irreversible = lossless ? 0 : 1;
  parameters.tcp_numlayers = 1;
  // Selects allocation by rate, which makes the encoder use tcp_rates; quality 10 then asks for
  // about 10:1.
  parameters.cp_disto_alloc = 1;
  // A ratio of 1 or less asks for no rate limit, which is what 0 means to OpenJPEG.
  parameters.tcp_rates[0] = lossless || quality <= 1 ? 0.0f : static_cast<float>(quality);
  parameters.tcp_mct = options.colorTransform != 0 && components == 3 ? 1 : 0;
  // OpenJPEG counts resolutions, not decompositions: 5 wavelet levels leave 6 resolutions, and 0
  // levels leave 1.
  parameters.numresolution = static_cast<int>(options.decompositionLevels) + 1;
  parameters.prog_order = static_cast<OPJ_PROG_ORDER>(options.progressionOrder);
  parameters.cblockw_init = static_cast<int>(options.codeBlockWidth);
  parameters.cblockh_init = static_cast<int>(options.codeBlockHeight);
  parameters.tile_size_on = OPJ_TRUE;
  parameters.cp_tdx = static_cast<int>(options.tileWidth);
  parameters.cp_tdy = static_cast<int>(options.tileHeight);
  parameters.cp_tx0 = static_cast<int>(options.tileOffsetX);
  parameters.cp_ty0 = static_cast<int>(options.tileOffsetY);
  parameters.image_offset_x0 = static_cast<int>(options.imageOffsetX);
  parameters.image_offset_y0 = static_cast<int>(options.imageOffsetY);
  return VTJ2K_OK;
}

} // namespace vtj2k
