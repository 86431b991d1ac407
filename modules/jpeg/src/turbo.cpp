#include "turbo.h"

#include <vtmodules/jpeg.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include "dct.h"

namespace vtjpeg {

namespace {

// libjpeg reports errors through a callback that must not return; it jumps back into the
// function that opened the session. That function keeps nothing with a destructor alive across
// the library's calls: what needs cleaning up lives in the session, owned by its caller.
struct ErrorTrap {
  jpeg_error_mgr manager; // first: libjpeg hands back a pointer to it
  std::jmp_buf jump;
  int32_t result = VTJPEG_FAILED_CORRUPT;
};

[[noreturn]] void leave(j_common_ptr info, int32_t result) {
  ErrorTrap *trap = reinterpret_cast<ErrorTrap *>(info->err);
  trap->result = result;
  std::longjmp(trap->jump, 1);
}

void onError(j_common_ptr info) {
  leave(info, info->err->msg_code == JERR_OUT_OF_MEMORY ? VTJPEG_FAILED_MEMORY
                                                         : VTJPEG_FAILED_CORRUPT);
}

// A warning means damaged data (premature end, bad Huffman code, missing restart marker,
// extraneous bytes), which libjpeg would otherwise paper over with gray; only the warnings about
// optional markers are let through.
void onMessage(j_common_ptr info, int level) {
  int code = info->err->msg_code;
  if (level < 0 && code != JWRN_ADOBE_XFORM && code != JWRN_JFIF_MAJOR && code != JWRN_BOGUS_ICC) {
    leave(info, VTJPEG_FAILED_CORRUPT);
  }
}

void silence(j_common_ptr) {}

void trapErrors(ErrorTrap &trap) {
  jpeg_std_error(&trap.manager);
  trap.manager.error_exit = onError;
  trap.manager.emit_message = onMessage;
  trap.manager.output_message = silence;
}

struct DecodeSession {
  ErrorTrap trap;
  jpeg_decompress_struct info{};
  std::vector<uint8_t> scratch; // one row of bytes, widened into 16-bit words
};

// The colour space of a three-component stream: what the file labels it, unless a stream labelled
// RGB declares YCbCr itself.
void chooseColourSpace(jpeg_decompress_struct &info, uint32_t colour) {
  if (info.num_components != 3) {
    return;
  }
  const bool declaresYcc =
      info.saw_JFIF_marker || (info.saw_Adobe_marker && info.Adobe_transform == 1);
  if (colour == VTJPEG_LOAD_LABELLED_RGB && !declaresYcc) {
    info.jpeg_color_space = JCS_RGB;
  } else if (colour == VTJPEG_LOAD_LABELLED_YBR) {
    info.jpeg_color_space = JCS_YCbCr;
  }
}

int32_t runDecode(DecodeSession &session, const uint8_t *data, size_t size,
                  const PixelLayout &layout, uint8_t *rows, uint32_t colour) {
  jpeg_decompress_struct &info = session.info;
  if (setjmp(session.trap.jump) != 0) {
    return session.trap.result;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, size);
  jpeg_read_header(&info, TRUE);
  if (static_cast<int>(info.image_width) != layout.width ||
      static_cast<int>(info.image_height) != layout.height ||
      info.num_components != layout.components) {
    return VTJPEG_FAILED_CORRUPT; // the frame header was read before: it cannot differ
  }
  chooseColourSpace(info, colour);
  info.out_color_space = layout.components == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  const size_t samples = static_cast<size_t>(layout.width) * layout.components;
  while (info.output_scanline < info.output_height) {
    uint8_t *out = rows + info.output_scanline * layout.stride;
    JSAMPROW row = layout.bytesPerSample == 1 ? out : session.scratch.data();
    jpeg_read_scanlines(&info, &row, 1);
    if (layout.bytesPerSample == 2) {
      for (size_t i = 0; i < samples; ++i) {
        out[2 * i] = row[i];
        out[2 * i + 1] = 0;
      }
    }
  }
  jpeg_finish_decompress(&info);
  return VTJPEG_SUCCESS;
}

// Collects the coded bytes in a vector. A failed allocation is remembered and the output
// discarded, since no exception may pass through libjpeg.
struct VectorDestination {
  jpeg_destination_mgr manager; // first: libjpeg hands back a pointer to it
  std::vector<uint8_t> *out = nullptr;
  bool failed = false;
  JOCTET chunk[16384];

  void append(size_t count) {
    try {
      out->insert(out->end(), chunk, chunk + count);
    } catch (...) {
      failed = true;
    }
    manager.next_output_byte = chunk;
    manager.free_in_buffer = sizeof chunk;
  }
  static VectorDestination &of(j_compress_ptr info) {
    return *reinterpret_cast<VectorDestination *>(info->dest);
  }
  static void init(j_compress_ptr info) { of(info).append(0); }
  static boolean empty(j_compress_ptr info) {
    of(info).append(sizeof chunk);
    return TRUE;
  }
  static void term(j_compress_ptr info) {
    VectorDestination &destination = of(info);
    destination.append(sizeof chunk - destination.manager.free_in_buffer);
  }
};

struct EncodeSession {
  ErrorTrap trap;
  jpeg_compress_struct info{};
  VectorDestination destination;
};

int32_t runEncode(EncodeSession &session, const uint8_t *firstRow, ptrdiff_t rowStep,
                  const PixelLayout &layout, const TurboEncodeParams &params) {
  jpeg_compress_struct &info = session.info;
  if (setjmp(session.trap.jump) != 0) {
    return session.trap.result;
  }
  jpeg_create_compress(&info);
  info.dest = &session.destination.manager;
  info.image_width = static_cast<JDIMENSION>(layout.width);
  info.image_height = static_cast<JDIMENSION>(layout.height);
  info.input_components = layout.components;
  info.in_color_space = layout.components == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_set_defaults(&info);
  if (layout.components == 3) {
    // The stream says RGB (Adobe marker, component ids R, G, B), so decoders do not take it for
    // YCbCr; no subsampling.
    jpeg_set_colorspace(&info, JCS_RGB);
  }
  uint16_t quant[64];
  scaledQuantTable(params.quality, 255, quant);
  unsigned int table[64];
  std::copy(quant, quant + 64, table);
  jpeg_add_quant_table(&info, 0, table, 100, TRUE); // every component uses table 0
  info.optimize_coding = params.optimizeHuffman ? TRUE : FALSE;
  if (params.xDensity > 0 && params.yDensity > 0) {
    info.density_unit = 1; // dots per inch, in the JFIF header of gray streams
    info.X_density = static_cast<UINT16>(std::min(params.xDensity, 65535));
    info.Y_density = static_cast<UINT16>(std::min(params.yDensity, 65535));
  }
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<uint8_t *>(firstRow + info.next_scanline * rowStep);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  return session.destination.failed ? VTJPEG_FAILED_MEMORY : VTJPEG_SUCCESS;
}

} // namespace

int32_t turboDecode(const uint8_t *data, size_t size, const PixelLayout &layout, uint8_t *rows,
                    uint32_t colour) {
  DecodeSession session;
  trapErrors(session.trap);
  session.info.err = &session.trap.manager;
  if (layout.bytesPerSample == 2) {
    session.scratch.resize(static_cast<size_t>(layout.width) * layout.components);
  }
  int32_t result = runDecode(session, data, size, layout, rows, colour);
  jpeg_destroy_decompress(&session.info);
  return result;
}

int32_t turboEncode(const uint8_t *firstRow, ptrdiff_t rowStep, const PixelLayout &layout,
                    const TurboEncodeParams &params, std::vector<uint8_t> &out) {
  EncodeSession session;
  trapErrors(session.trap);
  session.info.err = &session.trap.manager;
  session.destination.out = &out;
  session.destination.manager.init_destination = VectorDestination::init;
  session.destination.manager.empty_output_buffer = VectorDestination::empty;
  session.destination.manager.term_destination = VectorDestination::term;
  int32_t result = runEncode(session, firstRow, rowStep, layout, params);
  jpeg_destroy_compress(&session.info);
  return result;
}

} // namespace vtjpeg
