/*
 * Gathers the coefficients of a progressive frame scan by scan and turns them into samples at the
 * end. decodeScan checks a scan's parameters and tables, then walks its MCUs and hands each block
 * to a ScanPass, which picks one of four routines: first or refining pass, DC or AC. A ScanPass
 * lives for one scan, while the coefficients and the dcStarted flags last from scan to scan, so a
 * component's first DC scan must precede its other scans. finish reads the gathered coefficients
 * without changing them.
 */
#include "progressive_decoder.h"

#include <vtmodules/jpeg.h>

#include "dct.h"
#include "scan_geometry.h"

namespace vtjpeg {

namespace {

// v << shift without the undefined behaviour of shifting a negative value.
int32_t scaled(int32_t v, int shift) {
  return static_cast<int32_t>(static_cast<uint32_t>(v) << shift);
}

// What one scan does to the blocks it visits (T.81 G.1.2); eobRun counts the blocks left in an
// end-of-band run, which spans blocks within a restart interval.
struct ScanPass {
  BitReader &reader;
  const ScanHeader &scan;
  // Indexed by position in the scan, not in the frame, as dcPrediction is. The entries stay null
  // in a DC refinement, which reads plain bits and no Huffman codes.
  const HuffmanDecoder *dc[kMaxComponents] = {};
  const HuffmanDecoder *ac = nullptr;
  int maxCategory = 0;
  int32_t dcPrediction[kMaxComponents] = {};
  uint32_t eobRun = 0;

  uint32_t bit() {
    reader.fill();
    return reader.bits(1);
  }

  // An end-of-band run of 2^r to 2^(r+1) - 1 blocks, this one included.
  void startEobRun(int r) {
    reader.fill();
    // For r = 3 and extra bits 101 the run is 8 + 5 = 13 blocks; r = 0 reads no extra bits and
    // gives 1. Both callers treat 15 as sixteen zeros, so r is at most 14.
    eobRun = (1u << r) + (r ? reader.bits(r) : 0u);
  }

  bool dcFirst(int i, int32_t *block) {
    int category = dc[i]->decode(reader);
    if (category < 0 || category > maxCategory) {
      return false;
    }
    reader.fill();
    dcPrediction[i] = static_cast<int32_t>(static_cast<uint32_t>(dcPrediction[i]) +
                                           static_cast<uint32_t>(reader.receiveExtend(category)));
    // The prediction stays unscaled because the differences are coded at the reduced precision: a
    // prediction of 5 with al = 1 stores 10.
    block[0] = scaled(dcPrediction[i], scan.al);
    return true;
  }

  void dcRefine(int32_t *block) {
    if (bit()) {
      // Setting the bit is right for negative values too, in two's complement: -4 with al = 1
      // becomes -2.
      block[0] |= 1 << scan.al;
    }
  }

  bool acFirst(int32_t *block) {
    if (eobRun > 0) {
      // The block lies inside a run begun earlier: it has no bits of its own and its band stays
      // zero.
      --eobRun;
      return true;
    }
    for (int k = scan.ss; k <= scan.se; ++k) {
      int symbol = ac->decode(reader);
      if (symbol < 0) {
        return false;
      }
      int run = symbol >> 4, size = symbol & 0x0F;
      if (size == 0) {
        if (run == 15) {
          // The loop's own ++k makes the sixteenth step.
          k += 15; // sixteen zeros
          continue;
        }
        startEobRun(run);
        // The run includes the current block, so only the blocks after it remain to be counted.
        --eobRun;
        return true;
      }
      k += run;
      // Must come before the table lookup: a run can carry k as far as 63 + 15 = 78.
      if (k > scan.se) {
        return false;
      }
      reader.fill();
      block[kZigzagToNatural[k]] = scaled(reader.receiveExtend(size), scan.al);
    }
    return true;
  }

  // A coefficient already non-zero gets its next bit, away from zero.
  void refineNonZero(int32_t &coefficient) {
    // bit() has to stand first, since the stream holds one correction bit for each non-zero
    // coefficient passed, whether or not the value changes. With al = 1, a set bit turns 4 into 6
    // and -4 into -6.
    if (bit() && (coefficient & (1 << scan.al)) == 0) {
      coefficient += coefficient >= 0 ? (1 << scan.al) : -(1 << scan.al);
    }
  }

  // Works in two stages: symbols place new coefficients and refine the old ones they pass, then,
  // once an end-of-band run is in force, the rest of the band is only refined. Unlike in acFirst,
  // a block inside a run still has bits to read.
  bool acRefine(int32_t *block) {
    int k = scan.ss;
    if (eobRun == 0) {
      for (; k <= scan.se; ++k) {
        int symbol = ac->decode(reader);
        if (symbol < 0) {
          return false;
        }
        int zeros = symbol >> 4, size = symbol & 0x0F;
        int32_t value = 0;
        if (size != 0) {
          if (size != 1) {
            return false; // a refinement adds coefficients of magnitude 1 only
          }
          // The sign bit precedes the correction bits of the coefficients passed on the way, so it
          // is read now and the value is stored only when its place is found.
          value = bit() ? (1 << scan.al) : -(1 << scan.al);
        } else if (zeros != 15) {
          startEobRun(zeros);
          break;
        }
        // Skip `zeros` coefficients that are still zero, refining the non-zero ones passed.
        for (; k <= scan.se; ++k) {
          int32_t &coefficient = block[kZigzagToNatural[k]];
          // With zeros = 2 the loop passes two zero coefficients and stops at the third. For
          // sixteen zeros it stops on the sixteenth, which the outer ++k then steps over.
          if (coefficient != 0) {
            refineNonZero(coefficient);
          } else if (zeros-- == 0) {
            break;
          }
        }
        if (value != 0) {
          // The band ended before a zero coefficient was found to take the new value.
          if (k > scan.se) {
            return false;
          }
          block[kZigzagToNatural[k]] = value;
        }
      }
    }
    if (eobRun > 0) { // the rest of the band only refines
      // k goes on from where the run was announced, or from ss when the run began in an earlier
      // block.
      for (; k <= scan.se; ++k) {
        int32_t &coefficient = block[kZigzagToNatural[k]];
        if (coefficient != 0) {
          refineNonZero(coefficient);
        }
      }
      --eobRun;
    }
    return true;
  }

  bool block(int i, int32_t *coefficients) {
    if (scan.ss == 0) {
      if (scan.ah == 0) {
        return dcFirst(i, coefficients);
      }
      dcRefine(coefficients);
      return true;
    }
    return scan.ah == 0 ? acFirst(coefficients) : acRefine(coefficients);
  }
};

// The scan parameters T.81 G.1.1.1.1 allows: DC scans code coefficient 0 of one or more
// components, AC scans a band of one component; each refinement adds the bit below the last.
bool validScan(const ScanHeader &scan) {
  // An ah of 0 marks a first pass, which may have any al up to 13; a refinement with ah = 2 must
  // have al = 1.
  if (scan.ah > 13 || scan.al > 13 || (scan.ah != 0 && scan.ah != scan.al + 1)) {
    return false;
  }
  if (scan.ss == 0) {
    return scan.se == 0;
  }
  return scan.componentCount == 1 && scan.se >= scan.ss && scan.se <= 63;
}

} // namespace

ProgressiveCoefficients::ProgressiveCoefficients(const FrameHeader &frame,
                                                 const SampleImage &image) {
  for (int i = 0; i < frame.componentCount; ++i) {
    Component component;
    component.blocksWide = image.planes[i].width / 8;
    component.blocksHigh = image.planes[i].height / 8;
    // The zeros matter: acRefine takes a non-zero coefficient to be one that an earlier scan has
    // coded.
    component.coefficients.assign(
        static_cast<size_t>(component.blocksWide) * component.blocksHigh * 64, 0);
    components_.push_back(std::move(component));
  }
}

int32_t ProgressiveCoefficients::decodeScan(BitReader &reader, const FrameHeader &frame,
                                            const ScanHeader &scan, const CodingTables &tables) {
  if (!validScan(scan)) {
    return VTJPEG_FAILED_CORRUPT;
  }
  ScanPass pass{reader, scan};
  pass.maxCategory = frame.precision + 3;
  for (int i = 0; i < scan.componentCount; ++i) {
    const ScanComponent &c = scan.components[i];
    if (scan.ss == 0) {
      if (scan.ah == 0) {
        if (!tables.dcDefined[c.dcTable]) {
          return VTJPEG_FAILED_CORRUPT;
        }
        pass.dc[i] = &tables.dc[c.dcTable];
        components_[c.frameIndex].dcStarted = true;
      } else if (!components_[c.frameIndex].dcStarted) {
        return VTJPEG_FAILED_CORRUPT;
      }
    } else {
      if (!tables.acDefined[c.acTable] || !components_[c.frameIndex].dcStarted) {
        return VTJPEG_FAILED_CORRUPT;
      }
      // One decoder is enough, as validScan lets an AC scan have a single component only.
      pass.ac = &tables.ac[c.acTable];
    }
  }
  const ScanGeometry geometry = scanGeometry(frame, scan, 8);
  RestartCounter restart(tables.restartInterval);
  for (int my = 0; my < geometry.mcusY; ++my) {
    for (int mx = 0; mx < geometry.mcusX; ++mx) {
      bool restarted = false;
      if (!restart.next(reader, restarted)) {
        return VTJPEG_FAILED_CORRUPT;
      }
      if (restarted) {
        for (int32_t &prediction : pass.dcPrediction) {
          prediction = 0;
        }
        // An end-of-band run never crosses a restart marker.
        pass.eobRun = 0;
      }
      for (int i = 0; i < scan.componentCount; ++i) {
        Component &component = components_[scan.components[i].frameIndex];
        for (int v = 0; v < geometry.unitsV[i]; ++v) {
          for (int h = 0; h < geometry.unitsH[i]; ++h) {
            int bx = mx * geometry.unitsH[i] + h;
            int by = my * geometry.unitsV[i] + v;
            // The bounds are tested before component.block forms a pointer into the coefficients.
            if (bx >= component.blocksWide || by >= component.blocksHigh ||
                !pass.block(i, component.block(bx, by))) {
              return VTJPEG_FAILED_CORRUPT;
            }
          }
        }
      }
    }
    if (reader.overrun()) {
      return VTJPEG_FAILED_CORRUPT;
    }
  }
  return reader.finishSegment(false) < 0 ? VTJPEG_FAILED_CORRUPT : VTJPEG_SUCCESS;
}

bool ProgressiveCoefficients::complete() const {
  for (const Component &component : components_) {
    if (!component.dcStarted) {
      return false;
    }
  }
  return true;
}

int32_t ProgressiveCoefficients::finish(const FrameHeader &frame, const CodingTables &tables,
                                        SampleImage &image) const {
  // At 8 bits the shift is 128 and the largest sample 255.
  const int levelShift = 1 << (frame.precision - 1);
  const int maxSample = (1 << frame.precision) - 1;
  for (size_t i = 0; i < components_.size(); ++i) {
    const Component &component = components_[i];
    const int table = frame.components[i].quantTable;
    // Planes of earlier components have already been written when a later one fails here.
    if (!tables.quantDefined[table]) {
      return VTJPEG_FAILED_CORRUPT;
    }
    Plane &plane = image.planes[i];
    const int32_t *block = component.coefficients.data();
    for (int by = 0; by < component.blocksHigh; ++by) {
      // Stepping 64 values per block matches the row-by-row order in which Component::block
      // addresses them.
      for (int bx = 0; bx < component.blocksWide; ++bx, block += 64) {
        float coefficients[64];
        for (int k = 0; k < 64; ++k) {
          coefficients[k] = static_cast<float>(block[k]) * tables.quant[table][k];
        }
        inverseDct(coefficients, levelShift, maxSample, plane.row(by * 8) + bx * 8,
                   static_cast<size_t>(plane.width));
      }
    }
  }
  return VTJPEG_SUCCESS;
}

} // namespace vtjpeg
