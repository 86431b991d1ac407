#include "dataset/io/writer.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "dataset/io/element_header.h"
#include "dataset/io/stream_codes.h"
#include "dataset/io/transfer_syntax.h"
#include "dataset/storage/byte_order.h"
#include "dataset/storage/segments.h"
#include "dataset/tree/element_link.h"
#include "platform/posix_file.h"

using namespace vtdic;

namespace {

constexpr uint16_t kForm = VTDIC_DS_PART10 | VTDIC_DS_RAW;
constexpr uint16_t kByteOrder = VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_BIG_ENDIAN;
constexpr uint16_t kVrEncoding = VTDIC_DS_IMPLICIT_VR | VTDIC_DS_EXPLICIT_VR;
constexpr uint16_t kEncodingBits = kByteOrder | kVrEncoding | VTDIC_DS_DEFLATED;
constexpr uint16_t kWriteOptions =
    VTDIC_DS_GROUP_LENGTHS | VTDIC_DS_DEFINED_LENGTHS | VTDIC_DS_NO_META;
constexpr char kPrefix[4] = {'D', 'I', 'C', 'M'};
// Values are streamed in pieces of this size: what one file read moves, and a multiple of
// every unit, so no piece splits one.
constexpr uint32_t kValuePiece = kFilePieceSize;
static_assert(kValuePiece % 8 == 0);
constexpr uint32_t kSmallValuePiece = 1024;
// Values from this size on may be referred to or copied by the system instead of read here.
constexpr uint32_t kLargeValue = 64 * 1024;
constexpr uint32_t kMaxLength = 0xFFFFFFFEu;

// One bit of a pair: the caller's, else the data set's, else the fallback. False when the
// caller gives both.
bool TryAppend(std::vector<_DICOMELEMENT *> &list, _DICOMELEMENT *element) {
  try {
    list.push_back(element);
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

bool TakePair(uint16_t given, uint16_t own, uint16_t pair, uint16_t fallback, uint16_t *out) {
  const uint16_t asked = given & pair;
  if (asked == pair)
    return false;
  const uint16_t kept = own & pair;
  *out |= asked ? asked : (kept && kept != pair) ? kept : fallback;
  return true;
}

} // namespace

uint16_t VDicomDSWriter::CompleteFlags(VDicomDS &ds, uint16_t flags, uint16_t *completed) {
  uint16_t out = flags & kWriteOptions;
  if (!TakePair(flags, ds.m_flags, kForm, VTDIC_DS_PART10, &out) ||
      !TakePair(flags, ds.m_flags, kByteOrder, VTDIC_DS_LITTLE_ENDIAN, &out) ||
      !TakePair(flags, ds.m_flags, kVrEncoding, VTDIC_DS_EXPLICIT_VR, &out))
    return VTDIC_ERR_ARGUMENT;
  // Deflation follows the data set only when the caller names no encoding at all.
  if ((flags & kEncodingBits) ? (flags & VTDIC_DS_DEFLATED) : (ds.m_flags & VTDIC_DS_DEFLATED))
    out |= VTDIC_DS_DEFLATED;
  if (TransferSyntaxOf(ds).Encapsulated())
    out = static_cast<uint16_t>((out & ~kEncodingBits) | VTDIC_DS_LITTLE_ENDIAN |
                                VTDIC_DS_EXPLICIT_VR);
  const bool big = out & VTDIC_DS_BIG_ENDIAN;
  const bool implicitVr = out & VTDIC_DS_IMPLICIT_VR;
  if ((big && implicitVr) || ((out & VTDIC_DS_DEFLATED) && (big || implicitVr)))
    return VTDIC_ERR_ARGUMENT;
  *completed = out;
  return VTDIC_OK;
}

VDicomDSWriter::VDicomDSWriter(VDicomDS &ds, uint16_t flags, EncodedOutput &out, Mode mode)
    : m_ds(ds), m_flags(flags), m_out(out), m_mode(mode) {}

VDicomDSWriter VDicomDSWriter::Helper(EncodedOutput &out, Mode mode) const {
  VDicomDSWriter helper(m_ds, m_flags, out, mode);
  helper.m_metaValues = m_metaValues;
  helper.m_base = m_base;
  helper.m_itemOffsets = m_itemOffsets;
  return helper;
}

uint16_t VDicomDSWriter::Save(VDicomDS &ds, VDicomFile *file, uint16_t flags) {
  EncodedOutput out(file);
  return Run(ds, out, file->Tell(), flags);
}

uint16_t VDicomDSWriter::SaveToPieces(VDicomDS &ds, uint16_t flags, PieceList *pieces) {
  EncodedOutput out(*pieces);
  return Run(ds, out, 0, flags);
}

uint16_t VDicomDSWriter::EncodedSize(VDicomDS &ds, uint16_t flags, uint64_t *size) {
  EncodedOutput counter(nullptr);
  const uint16_t result = Run(ds, counter, 0, flags);
  *size = counter.Count();
  return result;
}

uint16_t VDicomDSWriter::Run(VDicomDS &ds, EncodedOutput &out, uint64_t start, uint16_t flags) {
  VDicomDSWriter writer(ds, flags, out, Mode::kWrite);
  const bool part10 = flags & VTDIC_DS_PART10;
  writer.m_base = start + (part10 ? kPreambleSize + sizeof kPrefix : 0);
  if (part10 && !(out.Put(ds.m_preamble, kPreambleSize) && out.Put(kPrefix, sizeof kPrefix)))
    return VTDIC_ERR_WRITE;

  // Meta elements with values of the save's own are written with them, and the tree keeps its
  // own; those it lacks are there only while it is written.
  std::vector<MetaValue> meta;
  std::vector<_DICOMELEMENT *> added;
  uint16_t result = VTDIC_OK;
  if (!(flags & VTDIC_DS_NO_META)) {
    if (!MetaValuesFor(ds, flags & kEncodingBits, part10, &meta))
      return VTDIC_ERR_WRITE;
    writer.m_metaValues = &meta;
    for (const MetaValue &value : meta) {
      if (ds.FindFirstElement(nullptr, value.tag, 1))
        continue;
      _DICOMELEMENT *element = ds.LinkNewElement(nullptr, value.tag, value.vr, false, VTDIC_APPEND);
      if (!element || !TryAppend(added, element)) {
        if (element)
          ds.DeleteSubtree(element);
        result = VTDIC_ERR_WRITE;
        break;
      }
    }
  }
  if (result == VTDIC_OK)
    result = writer.WriteList(ds.m_tree.GetFirst(nullptr, 1), true);
  if (result == VTDIC_OK && !out.Finish())
    result = VTDIC_ERR_WRITE;
  for (_DICOMELEMENT *element : added)
    ds.DeleteSubtree(element);
  return result;
}

// The root level writes its meta group first, so that it follows the prefix even when the
// data set holds elements of lower groups; the deflated part begins after it.
uint16_t VDicomDSWriter::WriteList(_DICOMLINK *first, bool root) {
  if (!root)
    return WriteMembers(first, false, Members::kAll);
  if (!(m_flags & VTDIC_DS_NO_META))
    if (const uint16_t result = WriteMembers(first, true, Members::kMeta); result != VTDIC_OK)
      return result;
  if ((m_flags & VTDIC_DS_DEFLATED) && !m_out.StartDeflate())
    return VTDIC_ERR_WRITE;
  return WriteMembers(first, true, Members::kDataSet);
}

uint16_t VDicomDSWriter::WriteMembers(_DICOMLINK *first, bool root, Members members) {
  uint32_t lastGroup = 0x10000; // no group yet
  for (_DICOMLINK *walk = first; walk; walk = walk->next) {
    _DICOMELEMENT *element = AsElement(walk);
    const uint16_t group = TagGroup(element->tag);
    if ((members == Members::kMeta && group != 0x0002) ||
        (members == Members::kDataSet && group == 0x0002))
      continue;
    const bool little = group == 0x0002 || (m_flags & VTDIC_DS_LITTLE_ENDIAN);
    const bool groupLength =
        (m_flags & VTDIC_DS_GROUP_LENGTHS) || (group == 0x0002 && (m_flags & VTDIC_DS_PART10));
    if (element->tag != kTagItem && group != lastGroup && groupLength) {
      uint32_t length = 0;
      if (m_mode == Mode::kWrite)
        if (const uint16_t result = Measure(walk, root, true, &length); result != VTDIC_OK)
          return result;
      if (const uint16_t result = WriteHeader(VTDIC_TAG(group, 0x0000), kVrUL, 4, little);
          result != VTDIC_OK)
        return result;
      if (const uint16_t result = WriteNumber(length, little); result != VTDIC_OK)
        return result;
      lastGroup = group;
    }
    if (const uint16_t result = WriteElement(element, root); result != VTDIC_OK)
      return result;
  }
  return VTDIC_OK;
}

uint16_t VDicomDSWriter::WriteElement(_DICOMELEMENT *element, bool root) {
  const uint32_t tag = element->tag;
  const bool little = TagGroup(tag) == 0x0002 || (m_flags & VTDIC_DS_LITTLE_ENDIAN);
  if (tag == kTagItem && m_mode == Mode::kOffsets && element->recordOffset) {
    const uint64_t offset = m_base + m_out.Count();
    if (offset > kMaxLength)
      return VTDIC_ERR_WRITE;
    try {
      m_itemOffsets->emplace(element->recordOffset, static_cast<uint32_t>(offset));
    } catch (const std::bad_alloc &) {
      return VTDIC_ERR_WRITE;
    }
  }

  if (element->length == VTDIC_UNDEFINED_LENGTH) {
    // Fragments keep undefined length whatever the flags, as the standard demands.
    const bool fragments = HoldsFragments(tag, element->vr);
    const bool defined = (m_flags & VTDIC_DS_DEFINED_LENGTHS) && !fragments;
    _DICOMLINK *first = element->link.firstChild;
    uint32_t length = defined ? 0 : VTDIC_UNDEFINED_LENGTH;
    if (defined && first && m_mode == Mode::kWrite)
      if (const uint16_t result = Measure(first, false, false, &length); result != VTDIC_OK)
        return result;
    // Fragments are bytes: OB unless the data set says OW.
    const uint16_t vr = tag == kTagItem ? element->vr
                        : fragments     ? (element->vr == kVrOW ? kVrOW : kVrOB)
                                        : kVrSQ;
    if (const uint16_t result = WriteHeader(tag, vr, length, little); result != VTDIC_OK)
      return result;
    // An empty sequence or item has nothing inside: never the root level.
    if (first)
      if (const uint16_t result = WriteList(first, false); result != VTDIC_OK)
        return result;
    if (defined)
      return VTDIC_OK;
    // The delimiter belongs to the level inside, in the stream's byte order.
    return WriteHeader(tag == kTagItem ? kTagItemDelimitation : kTagSequenceDelimitation, 0, 0,
                       m_flags & VTDIC_DS_LITTLE_ENDIAN);
  }

  if (const MetaValue *meta = root ? MetaValueOf(tag) : nullptr) {
    const auto length = static_cast<uint32_t>(meta->value.size());
    if (const uint16_t result = WriteHeader(tag, meta->vr, length, little); result != VTDIC_OK)
      return result;
    return m_out.Put(meta->value.data(), length) ? VTDIC_OK : VTDIC_ERR_WRITE;
  }
  if (IsDirectoryLink(tag) && element->length != 0) {
    // The value is the output offset of the record the link points to.
    uint32_t offset = 0;
    if (element->recordOffset && m_mode == Mode::kWrite)
      if (const uint16_t result = RecordOffset(element->recordOffset, &offset); result != VTDIC_OK)
        return result;
    const uint16_t result = WriteHeader(tag, element->vr, 4, little);
    return result != VTDIC_OK ? result : WriteNumber(offset, little);
  }
  if (const uint16_t result = WriteHeader(tag, element->vr, element->length, little);
      result != VTDIC_OK)
    return result;
  return WriteValue(element, little);
}

const MetaValue *VDicomDSWriter::MetaValueOf(uint32_t tag) const {
  if (!m_metaValues || TagGroup(tag) != 0x0002)
    return nullptr;
  for (const MetaValue &value : *m_metaValues)
    if (value.tag == tag)
      return &value;
  return nullptr;
}

uint16_t VDicomDSWriter::WriteHeader(uint32_t tag, uint16_t vr, uint32_t length,
                                     bool littleEndian) {
  uint8_t bytes[kMaxHeaderSize];
  const uint32_t size =
      EncodeHeader(bytes, tag, vr, length, littleEndian, m_flags & VTDIC_DS_EXPLICIT_VR);
  // A value too long for a 2-byte length field fails the save: a cut length would make the
  // rest of the output unreadable.
  return size && m_out.Put(bytes, size) ? VTDIC_OK : VTDIC_ERR_WRITE;
}

uint16_t VDicomDSWriter::WriteNumber(uint32_t value, bool littleEndian) {
  uint8_t bytes[4];
  Put32(bytes, value, littleEndian);
  return m_out.Put(bytes, sizeof bytes) ? VTDIC_OK : VTDIC_ERR_WRITE;
}

// Streams the value from its segments, converted from the stored byte order to the output's.
uint16_t VDicomDSWriter::WriteValue(_DICOMELEMENT *element, bool littleEndian) {
  const uint32_t length = element->length;
  if (length == 0)
    return VTDIC_OK;
  if (m_out.Counting()) {
    m_out.Skip(length);
    return VTDIC_OK;
  }
  // A large value that stands in the input as the output wants it is referred to by a
  // recording output, and copied by the system into a file output (all but its last byte,
  // which goes the common way and leaves the output's size right).
  uint32_t start = 0;
  if (length >= kLargeValue) {
    const int fd = InputDescriptorFor(element, littleEndian, m_out.Recording());
    if (fd >= 0 && m_out.Recording()) {
      for (uint32_t i = 0; i < element->segmentCount; ++i)
        if (!m_out.ReferTo(fd, element->segmentOffsets[i], element->segmentLengths[i]))
          return VTDIC_ERR_WRITE;
      return VTDIC_OK;
    }
    if (fd >= 0 && element->segmentCount == 1)
      start = m_out.CopyIn(fd, element->segmentOffsets[0], length - 1);
  }
  uint8_t small[kSmallValuePiece];
  std::unique_ptr<uint8_t[]> large;
  // No more than the value needs: a buffer of a whole piece for every mid-sized value would
  // make the heap grow and shrink again around each data set written.
  const uint32_t wanted = std::min(length - start, kValuePiece);
  if (wanted > kSmallValuePiece)
    large.reset(new (std::nothrow) uint8_t[wanted]);
  uint8_t *buffer = large ? large.get() : small;
  const uint32_t piece = large ? wanted : kSmallValuePiece;
  const uint16_t unit = SwapUnitOf(element->vr);
  for (uint32_t done = start; done < length;) {
    const uint32_t count = std::min(piece, length - done);
    if (!m_ds.ReadNative(element, buffer, done, count))
      return VTDIC_ERR_WRITE;
    if (!littleEndian)
      SwapUnits(buffer, count, unit, 0);
    if (!m_out.Put(buffer, count))
      return VTDIC_ERR_WRITE;
    done += count;
  }
  return VTDIC_OK;
}

// The descriptor of the data set's input when the value's bytes stand there as the output
// wants them: every segment in that file, no byte swapping between its stored order and the
// output's, and (readOnly) nothing of the data set able to write there; -1 otherwise.
int VDicomDSWriter::InputDescriptorFor(const _DICOMELEMENT *element, bool littleEndian,
                                       bool readOnly) {
  const VDicomFile *input = m_ds.m_pInput;
  if (!input || input->GetHandle() < 0 || (input->GetFlags() & kFileMemory) ||
      (readOnly && (input->GetFlags() & kFileWrite)))
    return -1;
  // A handle from the I/O callbacks counts only when it is a descriptor of the named file.
  if (m_inputDescriptor < 0)
    m_inputDescriptor = !(input->GetFlags() & kFileCallbacks) ||
                        platform::IsDescriptorOf(input->GetHandle(), input->GetName().c_str());
  if (!m_inputDescriptor)
    return -1;
  if (littleEndian != m_ds.StoredLittleEndian(element) && SwapUnitOf(element->vr) > 1)
    return -1;
  for (uint32_t i = 0; i < element->segmentCount; ++i)
    if (element->segmentFiles[i] != input || element->segmentOffsets[i] == kPlaceholderOffset)
      return -1;
  return element->segmentCount ? static_cast<int>(input->GetHandle()) : -1;
}

uint16_t VDicomDSWriter::Measure(_DICOMLINK *first, bool root, bool groupOnly, uint32_t *length) {
  EncodedOutput counter(nullptr);
  VDicomDSWriter measure = Helper(counter, Mode::kCount);
  uint16_t result = VTDIC_OK;
  if (groupOnly) {
    const uint16_t group = TagGroup(AsElement(first)->tag);
    for (_DICOMLINK *walk = first;
         walk && result == VTDIC_OK && TagGroup(AsElement(walk)->tag) == group; walk = walk->next)
      result = measure.WriteElement(AsElement(walk), root);
  } else {
    result = measure.WriteList(first, root);
  }
  if (result != VTDIC_OK)
    return result;
  if (counter.Count() > kMaxLength)
    return VTDIC_ERR_WRITE;
  *length = static_cast<uint32_t>(counter.Count());
  return VTDIC_OK;
}

// The output offset of the first item, in the order of writing, that has the record offset.
// All of them are found in one counting pass over the data set, on first need.
uint16_t VDicomDSWriter::RecordOffset(uint32_t recordOffset, uint32_t *offset) {
  if (!m_itemOffsets) {
    try {
      m_itemOffsets = std::make_shared<std::unordered_map<uint32_t, uint32_t>>();
    } catch (const std::bad_alloc &) {
      return VTDIC_ERR_WRITE;
    }
    EncodedOutput counter(nullptr);
    VDicomDSWriter pass = Helper(counter, Mode::kOffsets);
    if (const uint16_t result = pass.WriteList(m_ds.m_tree.GetFirst(nullptr, 1), true);
        result != VTDIC_OK)
      return result;
  }
  const auto found = m_itemOffsets->find(recordOffset);
  if (found == m_itemOffsets->end())
    return VTDIC_ERR_WRITE;
  *offset = found->second;
  return VTDIC_OK;
}
