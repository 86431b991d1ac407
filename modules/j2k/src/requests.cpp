/*
 * Runs info, load and save requests: the record is checked, a MemoryFile is opened over the block
 * it describes, and the header parser, decoder or encoder does the work. Failures come back as
 * result codes, and the info and load output fields are set only on success. The MemoryFile is
 * local, so its destructor closes it on every return path.
 */
#include "requests.h"

#include <new>

#include "bitmap_layout.h"
#include "decoder.h"
#include "encoder.h"
#include "memory_file.h"
#include "stream_header.h"

namespace vtj2k {

namespace {

template <typename Request> bool complete(const Request *request, uint32_t expectedSize) {
  return request != nullptr && request->size == expectedSize && request->fileName != nullptr;
}

// Checks a load or save request and describes its bitmap; VTJ2K_OK or why it cannot be run.
template <typename Request>
int describeRequest(const Request *request, uint32_t expectedSize, BitmapLayout &layout) {
  // complete() goes first, so bitmap is read only from a non-null record of the expected size.
  if (!complete(request, expectedSize) || request->bitmap == nullptr) {
    return VTJ2K_ERROR_INCOMPLETE;
  }
  return describeBitmap(*request->bitmap, request->pixelBytes, request->bitsPerPixel, layout);
}

// Runs work, turning an exhausted heap into a result: nothing is thrown across the entry points.
template <typename Work> int guarded(Work work) {
  try {
    return work();
  } catch (const std::bad_alloc &) {
    return VTJ2K_ERROR_MEMORY;
  }
}

} // namespace

// Not wrapped in guarded(): the header parser works on the bytes in place and allocates nothing.
int runInfo(VTJ2K_INFO_REQUEST *request) {
  if (!complete(request, VTJ2K_INFO_REQUEST_SIZE)) {
    return VTJ2K_ERROR_INCOMPLETE;
  }
  MemoryFile file(request->file);
  // Success is a handle rather than VTJ2K_OK, so only a negative result counts as failure.
  if (int result = file.open(request->fileName, 0); result < 0) {
    return result;
  }
  StreamHeader header;
  if (int result = readStreamHeader(file.bytes(), file.length(), header); result != VTJ2K_OK) {
    return result;
  }
  request->width = static_cast<int32_t>(header.width);
  request->height = static_cast<int32_t>(header.height);
  request->components = static_cast<int32_t>(header.components);
  request->bitsPerPixel = static_cast<int32_t>(header.bitsPerPixel);
  request->isSigned = header.anySigned ? 1 : 0;
  return VTJ2K_OK;
}

int runLoad(VTJ2K_LOAD_REQUEST *request, int threads) {
  BitmapLayout layout;
  if (int result = describeRequest(request, VTJ2K_LOAD_REQUEST_SIZE, layout); result != VTJ2K_OK) {
    return result;
  }
  return guarded([&] {
    // Created inside the guarded work, so an exhausted heap closes the file before the result is
    // returned.
    MemoryFile file(request->file);
    if (int result = file.open(request->fileName, 0); result < 0) {
      return result;
    }
    bool isSigned = false;
    const int result = decodeIntoBitmap(file, layout, threads, isSigned);
    if (result == VTJ2K_OK) {
      request->isSigned = isSigned ? 1 : 0;
    }
    return result;
  });
}

int runSave(VTJ2K_SAVE_REQUEST *request, int threads) {
  BitmapLayout layout;
  if (int result = describeRequest(request, VTJ2K_SAVE_REQUEST_SIZE, layout); result != VTJ2K_OK) {
    return result;
  }
  // Checked before the truncating open below, so an incomplete request leaves the file's old
  // contents alone.
  if (request->options == nullptr) {
    return VTJ2K_ERROR_INCOMPLETE;
  }
  return guarded([&] {
    MemoryFile file(request->file);
    if (int result = file.open(request->fileName, MemoryFile::kOpenTruncate); result < 0) {
      return result;
    }
    // A nonzero threads argument overrides the request's own count.
    return encodeBitmap(layout, request->isSigned != 0, *request->options, request->quality,
                        threads != 0 ? threads : request->threads, file);
  });
}

} // namespace vtj2k
