#include "dataset/io/reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "dataset/io/inflate.h"
#include "dataset/io/stream_codes.h"
#include "dataset/io/transfer_syntax.h"
#include "dataset/storage/byte_order.h"
#include "dataset/tree/data_set_state.h"
#include "dataset/tree/element_link.h"

using namespace vtdic;

namespace {

constexpr uint32_t kCopyPiece = kFilePieceSize; // one file read per piece, whole units of any VR
constexpr uint8_t kSequenceDelimitationBytes[4] = {0xFE, 0xFF, 0xDD, 0xE0};
constexpr uint8_t kItemBytes[4] = {0xFE, 0xFF, 0x00, 0xE0};
constexpr uint16_t kEncodingBits =
    VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_BIG_ENDIAN | VTDIC_DS_IMPLICIT_VR | VTDIC_DS_EXPLICIT_VR;

// Group lengths are computed by writers; trailing padding is no data.
bool IsDropped(uint32_t tag) { return TagElement(tag) == 0 || tag == kTagTrailingPadding; }

} // namespace

struct VDicomDSReader::Level {
  _DICOMELEMENT *parent = nullptr; // null at the root, and for content that is not kept
  bool discard = false;            // the content of an element that was not kept
  LevelKind kind = LevelKind::kRoot;
  bool defined = false; // a byte budget ends the level at end
  uint64_t end = 0;
  bool littleEndian = true;
  bool explicitVr = false;
  uint32_t depth = 0;
  bool closesSequence = false; // an item that a sequence delimitation item ended
};

VDicomDSReader::VDicomDSReader(VDicomDS &ds, VDicomFile *input, bool trustBytes)
    : m_ds(ds), m_input(input), m_explicitVr(ds.m_flags & VTDIC_DS_EXPLICIT_VR),
      m_littleEndian(ds.m_flags & VTDIC_DS_LITTLE_ENDIAN),
      m_copyValues(ds.m_flags & VTDIC_DS_VALUES_COPIED),
      m_recordOffsets(ds.m_flags & VTDIC_DS_ELEMENT_OFFSETS),
      m_deflatePending(ds.m_flags & VTDIC_DS_DEFLATED), m_trustBytes(trustBytes) {
  // Whether the remainder is deflated is known once the meta group has been read.
  m_ds.m_flags &= static_cast<uint16_t>(~VTDIC_DS_DEFLATED);
}

uint16_t VDicomDSReader::Read(uint64_t start) {
  if (!m_window.Attach(m_input, start, m_input->GetSize()))
    return VTDIC_ERR_MEMORY;
  Level root;
  root.littleEndian = m_littleEndian;
  root.explicitVr = m_explicitVr;
  const uint16_t result = ReadLevel(root);
  if (result == VTDIC_OK && m_window.Failed())
    return VTDIC_ERR_READ;
  return result;
}

bool VDicomDSReader::StartsWith(uint64_t position, const uint8_t (&bytes)[4]) {
  m_window.MoveTo(position);
  uint32_t available;
  const uint8_t *start = m_window.Peek(sizeof bytes, &available);
  return start && available == sizeof bytes && std::equal(bytes, bytes + sizeof bytes, start);
}

uint32_t VDicomDSReader::Logical(uint64_t position) const {
  if (m_inflated)
    position = m_deflatedStart + (position - m_inflatedStart);
  return static_cast<uint32_t>(std::min<uint64_t>(position, kFileMaxSize));
}

void VDicomDSReader::EndOfInput(bool inOpenLevel) {
  m_inputEnded = true;
  if (inOpenLevel)
    m_incomplete = true;
}

// At the root, once the meta group is behind: a deflated remainder is inflated into scratch
// storage and read from there. The meta group goes on while group 0002 follows, up to its
// group length when there is one (deflated bytes may happen to begin like group 0002).
uint16_t VDicomDSReader::InflateIfDue() {
  if (!m_deflatePending)
    return VTDIC_OK;
  const uint64_t position = m_window.Position();
  uint32_t available;
  const uint8_t *bytes = m_window.Peek(2, &available);
  const bool metaFollows = bytes && available == 2 && bytes[0] == 0x02 && bytes[1] == 0x00;
  if (metaFollows && (!m_metaEnd || position < m_metaEnd))
    return VTDIC_OK;
  m_deflatePending = false;
  InflatedRange range;
  const uint16_t result =
      InflateToScratch(m_input, position, m_window.End(), VDicomDS::GetInflateLimit(),
                       m_ds.m_pState->scratch, &range);
  if (result != VTDIC_OK)
    return result;
  if (!m_window.Attach(m_ds.m_pState->scratch.File(), range.start, range.start + range.length))
    return VTDIC_ERR_MEMORY;
  m_inflated = true;
  m_inflatedStart = range.start;
  m_deflatedStart = position;
  m_incomplete = m_incomplete || range.truncated;
  m_ds.m_flags |= VTDIC_DS_DEFLATED;
  return VTDIC_OK;
}

uint16_t VDicomDSReader::ReadLevel(Level &level) {
  while (!m_inputEnded) {
    if (level.kind == LevelKind::kRoot)
      if (const uint16_t result = InflateIfDue(); result != VTDIC_OK)
        return result;
    const uint64_t start = m_window.Position();
    if (level.defined && start >= level.end)
      return VTDIC_OK;
    uint32_t available;
    const uint8_t *bytes = m_window.Peek(kMaxHeaderSize, &available);
    if (!bytes)
      return VTDIC_ERR_READ;
    const bool cutByBudget = level.defined && level.end - start < available;
    if (cutByBudget)
      available = static_cast<uint32_t>(level.end - start);
    ElementHeader header;
    switch (DecodeHeader(bytes, available, level.littleEndian, level.explicitVr, &header)) {
    case HeaderStatus::kOk:
      break;
    case HeaderStatus::kEnd:
      // Inside a level, or before the end its group length gives the meta group: cut short.
      EndOfInput(level.kind != LevelKind::kRoot || (!m_inflated && start < m_metaEnd));
      return VTDIC_OK;
    case HeaderStatus::kTruncated:
      if (cutByBudget)
        return VTDIC_ERR_NOT_DICOM; // a header that crosses the end of its item
      EndOfInput(true);
      return VTDIC_OK;
    case HeaderStatus::kBad:
      return VTDIC_ERR_NOT_DICOM;
    }
    m_window.MoveTo(start + header.size);
    bool levelEnds = false;
    if (const uint16_t result = ReadElement(level, header, start, &levelEnds); result != VTDIC_OK)
      return result;
    if (levelEnds)
      return VTDIC_OK;
  }
  return VTDIC_OK;
}

uint16_t VDicomDSReader::ReadElement(Level &level, const ElementHeader &header, uint64_t start,
                                     bool *levelEnds) {
  const uint32_t tag = header.tag;
  const bool open = !level.defined && level.kind != LevelKind::kRoot;
  if (IsDelimitation(tag)) {
    // Only a delimiter of the open level's kind ends it; anywhere else it is stray and skipped.
    // A sequence delimitation item that ends an item closes its sequence as well (an item
    // delimitation item was left out).
    if (open && tag == kTagSequenceDelimitation && level.kind == LevelKind::kItem)
      level.closesSequence = true;
    *levelEnds = open && (tag == kTagSequenceDelimitation || level.kind == LevelKind::kItem);
    return VTDIC_OK;
  }
  const bool inSequence = level.kind == LevelKind::kSequence;
  // Sequences and encapsulated pixel data hold items only, and items nothing else.
  if ((tag == kTagItem) != (inSequence || level.kind == LevelKind::kFragments))
    return VTDIC_ERR_NOT_DICOM;

  uint16_t vr = header.vr;
  if (vr == kNoVr || tag == kTagItem)
    vr = m_ds.GetDefaultVR(level.discard ? nullptr : level.parent, tag, 1);
  const uint64_t valueStart = start + header.size;
  const uint64_t inputEnd = m_window.End();
  const uint64_t limit = level.defined ? std::min(level.end, inputEnd) : inputEnd;
  Shape shape;
  if (const uint16_t result = ShapeOf(level, header, valueStart, limit, &vr, &shape);
      result != VTDIC_OK)
    return result;

  const bool undefined = header.length == VTDIC_UNDEFINED_LENGTH;
  uint64_t valueEnd = valueStart + (shape.opaque ? shape.opaqueLength
                                    : undefined  ? 0
                                                 : header.length);
  const bool first = NoteRootElement(level, tag, start);
  bool truncated = false;
  if (!undefined && !shape.opaque) {
    // Past the end of its item or sequence: damage, unless that level itself runs to the end
    // of the input, which is what a truncated file leaves (handled below).
    if (level.defined && valueEnd > level.end && level.end < inputEnd)
      return VTDIC_ERR_NOT_DICOM;
    if (valueEnd > inputEnd) {
      // The first element, or the first after the meta group, passing the end of the input
      // means the wrong encoding; later ones are what a truncated file leaves, and a value
      // keeps what is there.
      if (first)
        return VTDIC_ERR_NOT_DICOM;
      truncated = true;
      if (!shape.container)
        valueEnd = inputEnd;
    }
  }

  // Refused before it is kept: the tree never holds a container whose content was not read.
  if (shape.container && level.depth + 1 >= kMaxReadDepth)
    return VTDIC_ERR_NOT_DICOM;
  _DICOMELEMENT *element = nullptr;
  if (!level.discard && !IsDropped(tag))
    if (const uint16_t result = Insert(level, tag, vr, shape.container, &element);
        result != VTDIC_OK)
      return result;
  if (element) {
    if (header.vr == kNoVr && SignFollowsPixels(tag))
      if (const uint16_t result = Remember(m_signElements, element); result != VTDIC_OK)
        return result;
    if (shape.unknownAsSequence)
      if (const uint16_t result = NoteRepair(element, VTDIC_REPAIR_UN_AS_SEQUENCE);
          result != VTDIC_OK)
        return result;
    if (shape.container && !undefined && !m_ds.m_pState->fileLengths.Add(element, header.length))
      return VTDIC_ERR_MEMORY;
    if (tag == kTagItem)
      element->recordOffset = Logical(start);
    if (m_recordOffsets) {
      try {
        m_ds.m_pState->elementOffsets[element] = Logical(start);
      } catch (const std::bad_alloc &) {
        return VTDIC_ERR_MEMORY;
      }
    }
  }

  if (shape.container) {
    Level child;
    child.parent = element;
    child.discard = !element;
    child.kind = shape.kind;
    child.defined = !undefined;
    child.end = valueEnd;
    child.littleEndian = shape.implicitInside || level.littleEndian;
    child.explicitVr = !shape.implicitInside && level.explicitVr;
    child.depth = level.depth + 1;
    m_window.MoveTo(valueStart);
    if (const uint16_t result = ReadLevel(child); result != VTDIC_OK)
      return result;
    if (child.closesSequence && inSequence && open)
      *levelEnds = true;
    return VTDIC_OK;
  }

  const uint32_t length = static_cast<uint32_t>(valueEnd - valueStart);
  if (element)
    if (const uint16_t result = TakeValue(level, element, header, valueStart, length);
        result != VTDIC_OK)
      return result;
  if (level.kind == LevelKind::kRoot && tag == kTagMetaGroupLength && length == 4) {
    uint8_t bytes[4];
    m_window.MoveTo(valueStart);
    if (!m_window.Read(bytes, sizeof bytes))
      return VTDIC_ERR_READ;
    m_metaEnd = valueEnd + Get32(bytes, true);
  }
  uint64_t next = valueEnd;
  if (shape.opaque) {
    // The delimitation item that ended the value is consumed with it.
    next += 8;
    if (next > limit) {
      if (level.defined && next > level.end)
        return VTDIC_ERR_NOT_DICOM;
      truncated = true;
    }
  }
  m_window.MoveTo(next);
  if (truncated)
    EndOfInput(true);
  return VTDIC_OK;
}

// Whether the element is read as a value or as a level of its own, and what kind of level.
uint16_t VDicomDSReader::ShapeOf(const Level &level, const ElementHeader &header,
                                 uint64_t valueStart, uint64_t limit, uint16_t *vr, Shape *shape) {
  const uint32_t tag = header.tag;
  if (tag == kTagItem) {
    // Items of a sequence hold elements; fragments hold bytes.
    if (level.kind == LevelKind::kSequence) {
      shape->container = true;
      shape->kind = LevelKind::kItem;
      return VTDIC_OK;
    }
    return header.length == VTDIC_UNDEFINED_LENGTH ? VTDIC_ERR_NOT_DICOM : VTDIC_OK;
  }
  if (header.length != VTDIC_UNDEFINED_LENGTH) {
    shape->container = *vr == kVrSQ;
    shape->kind = LevelKind::kSequence;
    return VTDIC_OK;
  }
  shape->container = true;
  if (header.explicitVr && header.littleEndian && (TagGroup(tag) & 1) && *vr == kVrOB &&
      !StartsWith(valueStart, kItemBytes)) {
    // Some writers give private data this form without items: the value runs up to the
    // first sequence delimitation item.
    m_window.MoveTo(valueStart);
    const uint64_t found = m_window.Find(kSequenceDelimitationBytes, limit);
    if (m_window.Failed())
      return VTDIC_ERR_READ;
    shape->opaque = found < limit;
    shape->opaqueLength = static_cast<uint32_t>(found - valueStart);
    shape->container = !shape->opaque;
    shape->kind = LevelKind::kFragments;
  } else if (header.explicitVr && *vr == kVrUN) {
    // Unknown content of undefined length is a sequence in implicit VR little endian.
    *vr = kVrSQ;
    shape->unknownAsSequence = true;
    shape->kind = LevelKind::kSequence;
    shape->implicitInside = true;
  } else if (HoldsFragments(tag, *vr)) {
    shape->kind = LevelKind::kFragments;
  } else if (!header.explicitVr || *vr == kVrSQ) {
    // In implicit VR only sequences take this form.
    *vr = kVrSQ;
    shape->kind = LevelKind::kSequence;
  } else {
    return VTDIC_ERR_NOT_DICOM;
  }
  return VTDIC_OK;
}

// Notes a root-level element; true for the first element and for the first after the meta
// group.
bool VDicomDSReader::NoteRootElement(const Level &level, uint32_t tag, uint64_t start) {
  if (level.kind != LevelKind::kRoot)
    return false;
  const bool meta = TagGroup(tag) == 0x0002;
  const bool first = !m_rootElementRead || (!meta && !m_dataSetReached);
  m_rootElementRead = true;
  if (!meta && !m_dataSetReached) {
    m_dataSetReached = true;
    m_dataSetStart = m_inflated ? 0 : start;
  }
  return first;
}

uint16_t VDicomDSReader::Insert(Level &level, uint32_t tag, uint16_t vr, bool container,
                                _DICOMELEMENT **element) {
  *element = m_ds.LinkNewElement(level.parent, tag, vr, container, VTDIC_APPEND);
  if (*element) {
    ++m_elementCount;
    m_sawPixelData = m_sawPixelData || tag == kTagPixelData;
    return VTDIC_OK;
  }
  // Refused: a second element with the tag on this level, which is dropped, or no memory.
  if (_DICOMELEMENT *duplicate = m_ds.m_pState->ChildWithTag(m_ds.m_tree, level.parent, tag))
    return NoteRepair(duplicate, VTDIC_REPAIR_DUPLICATE_DROPPED);
  return VTDIC_ERR_MEMORY;
}

uint16_t VDicomDSReader::TakeValue(Level &level, _DICOMELEMENT *element,
                                   const ElementHeader &header, uint64_t start, uint32_t length) {
  const uint32_t tag = header.tag;
  if (!m_ds.AttachFileSegment(element, m_window.File(), static_cast<uint32_t>(start), length))
    return VTDIC_ERR_MEMORY;
  if (length % 2)
    if (const uint16_t result = Remember(m_oddElements, element); result != VTDIC_OK)
      return result;
  if (level.kind == LevelKind::kRoot && tag == kTagTransferSyntax)
    if (const uint16_t result = CheckTransferSyntax(element); result != VTDIC_OK)
      return result;
  if (IsDirectoryLink(tag) && length == 4) {
    uint8_t bytes[4];
    m_window.MoveTo(start);
    if (!m_window.Read(bytes, sizeof bytes))
      return VTDIC_ERR_READ;
    element->recordOffset = Get32(bytes, header.littleEndian);
  }
  // Values are stored in the data set's byte order; the little endian items of an unknown
  // sequence in big endian input are turned into it on the way to the scratch storage.
  const uint16_t swapUnit = header.littleEndian != m_littleEndian && TagGroup(tag) != 0x0002
                                ? SwapUnitOf(element->vr)
                                : 1;
  if (swapUnit > 1 || (m_copyValues && m_window.File() != m_ds.m_pState->scratch.File()))
    return CopyToScratch(element, start, length, swapUnit);
  return VTDIC_OK;
}

// The encoding that the transfer syntax names must be the one being read; a foreign UID says
// nothing about it. A deflated remainder is inflated once the meta group is read.
uint16_t VDicomDSReader::CheckTransferSyntax(_DICOMELEMENT *element) {
  if (element->length == 0)
    return VTDIC_OK;
  TransferSyntaxInfo info{0, 0, TransferSyntaxKind::kForeign};
  char text[kMaxTransferSyntaxText];
  if (element->length <= sizeof text) {
    if (!m_ds.GetFileBinaryValue(element, text, 0, element->length))
      return VTDIC_ERR_READ;
    info = DescribeTransferSyntax(std::string_view(text, element->length));
  }
  if (info.kind == TransferSyntaxKind::kForeign)
    return VTDIC_OK;
  if (!m_trustBytes && (info.encoding & kEncodingBits) != (m_ds.m_flags & kEncodingBits))
    return VTDIC_ERR_NOT_DICOM;
  m_deflatePending = (info.encoding & VTDIC_DS_DEFLATED) && !m_inflated;
  return VTDIC_OK;
}

uint16_t VDicomDSReader::CopyToScratch(_DICOMELEMENT *element, uint64_t start, uint32_t length,
                                       uint16_t swapUnit) {
  if (length == 0)
    return VTDIC_OK;
  if (!m_copyBuffer)
    m_copyBuffer.reset(new (std::nothrow) uint8_t[kCopyPiece]);
  if (!m_copyBuffer)
    return VTDIC_ERR_MEMORY;
  ScratchStorage &scratch = m_ds.m_pState->scratch;
  // The window's file: after inflating, positions are those of the scratch storage.
  VDicomFile *source = m_window.File();
  uint32_t first = 0;
  for (uint32_t done = 0; done < length;) {
    const uint32_t count = std::min(kCopyPiece, length - done);
    if (!source->Seek(static_cast<int64_t>(start + done), kSeekStart) ||
        !source->Read(m_copyBuffer.get(), count))
      return VTDIC_ERR_READ;
    SwapUnits(m_copyBuffer.get(), count, swapUnit, 0); // pieces hold whole units
    uint32_t at;
    if (!scratch.Append(m_copyBuffer.get(), count, &at) || (done && at != first + done))
      return VTDIC_ERR_WRITE;
    if (!done)
      first = at;
    done += count;
  }
  return m_ds.AttachFileSegment(element, scratch.File(), first, length) ? VTDIC_OK
                                                                        : VTDIC_ERR_MEMORY;
}

uint16_t VDicomDSReader::RepairOddLengths() {
  for (_DICOMELEMENT *element : m_oddElements) {
    const uint32_t length = element->length;
    if (length % 2 == 0)
      continue;
    const uint16_t unit = VDicomVR::GetUnitSize(element->vr);
    // Pixel data read in implicit VR is OW even with 8-bit samples: every byte is a sample.
    const bool samples = element->tag == kTagPixelData || element->tag == kTagItem;
    const bool numbers = (VDicomVR::GetKind(element->vr) & VTDIC_VR_BINARY) && unit > 1;
    const bool repaired = numbers && !samples
                              ? m_ds.DeleteRaw(element, length - length % unit, length % unit)
                              : m_ds.ApplyFill(element);
    if (!repaired || NoteRepair(element, VTDIC_REPAIR_ODD_LENGTH) != VTDIC_OK)
      return VTDIC_ERR_MEMORY;
  }
  m_oddElements.clear();
  return VTDIC_OK;
}

void VDicomDSReader::SettlePixelSigns() {
  for (_DICOMELEMENT *element : m_signElements)
    element->vr = m_ds.GetDefaultVR(element, element->tag, 0);
  m_signElements.clear();
}

uint16_t VDicomDSReader::Remember(std::vector<_DICOMELEMENT *> &list, _DICOMELEMENT *element) {
  try {
    list.push_back(element);
  } catch (const std::bad_alloc &) {
    return VTDIC_ERR_MEMORY;
  }
  return VTDIC_OK;
}

// Repairs are kept until the encoding is settled: a candidate that fails reports nothing.
uint16_t VDicomDSReader::NoteRepair(_DICOMELEMENT *element, uint16_t flags) {
  try {
    m_repairs.push_back({element, flags});
  } catch (const std::bad_alloc &) {
    return VTDIC_ERR_MEMORY;
  }
  return VTDIC_OK;
}

void VDicomDSReader::ReportRepairs(DICOMELEMENTCALLBACK callback, void *userData,
                                   bool dataLeftOut) const {
  if (!callback)
    return;
  for (const Repair &repair : m_repairs)
    callback(repair.element, repair.flags, userData);
  if (dataLeftOut)
    callback(nullptr, VTDIC_REPAIR_TRAILING_DATA, userData);
}
