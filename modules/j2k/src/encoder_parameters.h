// The options record and quality factor as OpenJPEG encoder parameters.
#pragma once

#include <cstdint>

#include <openjpeg.h>
#include <vtmodules/j2k.h>

namespace vtj2k {

// VTJ2K_OK; VTJ2K_ERROR_OPTIONS when the record fails its checks; VTJ2K_ERROR_ARGUMENT for a
// negative quality. Lossless coding (compression control 0) is the reversible 5/3 wavelet in one
// layer without rate limit; lossy coding is the irreversible 9/7 wavelet, its rate the quality
// as a compression ratio. The component transform applies to 3-component images only.
int makeEncoderParameters(const _tagFILEJ2KOPTIONS &options, int32_t quality, uint32_t components,
                          opj_cparameters_t &parameters);

} // namespace vtj2k
