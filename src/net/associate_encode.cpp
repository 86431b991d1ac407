// VDicomAssociate::GetBinary: the A-ASSOCIATE-RQ or -AC image of the object.
#include <vtdic/associate.h>
#include <vtdic/results.h>

#include <cstring>

#include "net/associate_entries.h"
#include "net/associate_wire.h"
#include "net/pdu_codes.h"
#include "net/pdu_writer.h"

using namespace vtdic::net;

namespace {

// Builds the binary PDU by running the same writing code twice: first with a writer that has no
// buffer, to learn the size, then into the caller's buffer. The fixed header comes first, then the
// application context, the presentation contexts in list order and, if there is anything to put in
// it, the user information. Each item is opened, filled and closed with the position that opening
// it returned, with nested items closed before the one around them. Both passes read the
// association through its accessors, so it must not change between them.
void WriteTextItem(PduWriter &out, uint8_t type, const char *text) {
  const size_t item = out.OpenItem(type);
  out.Bytes(text, std::strlen(text));
  out.CloseItem(item);
}

// A request lists the abstract syntax and every proposed transfer syntax; an accept only the
// accepted transfer syntax (peers refuse an answer with more than one), none when it has none.
void WriteContext(PduWriter &out, const VDicomAssociate &association, uint8_t identifier) {
  const bool request = association.IsRequest();
  const size_t item = out.OpenItem(request ? kItemPresentationRequest : kItemPresentationAccept);
  out.Byte(identifier);
  out.Byte(0);
  out.Byte(association.GetResult(identifier));
  out.Byte(0);
  // An accept leaves the abstract syntax out; the receiver knows it from its request by the
  // identifier.
  if (request)
    WriteTextItem(out, kItemAbstractSyntax, association.GetAbstract(identifier));
  const unsigned int count = association.GetTransferCount(identifier);
  // With three transfer syntaxes a request writes all three and an accept only the first; with
  // none, neither writes any.
  for (unsigned int i = 0; i < (request ? count : (count ? 1u : 0u)); ++i)
    WriteTextItem(out, kItemTransferSyntax, association.GetTransfer(identifier, i));
  out.CloseItem(item);
}

// A sub-item that starts with a 16-bit UID length and the UID (role selection, extended
// negotiation); the caller writes the rest and closes it.
size_t OpenUidItem(PduWriter &out, uint8_t type, const char *uid) {
  const size_t item = out.OpenItem(type);
  out.U16(static_cast<uint16_t>(std::strlen(uid)));
  out.Bytes(uid, std::strlen(uid));
  return item;
}

// Tells whether WriteUserInformation would have anything to write, so that no empty item is sent.
// Its conditions mirror the ones there: a new kind of sub-item must be added in both places, or it
// is lost when it is the only one.
bool NeedsUserInformation(const VDicomAssociate &association) {
  if (association.IsMaxLength() || association.IsImplementClass() ||
      association.IsAsyncOperations() || association.IsImplementVersion() ||
      association.GetUserInfoCount())
    return true;
  for (unsigned int i = 0; i < association.GetPresentationCount(); ++i) {
    const uint8_t id = association.GetPresentation(i);
    if (association.IsRoleSelect(id) || association.GetLengthExtended(id))
      return true;
  }
  return false;
}

void WriteUserInformation(PduWriter &out, const VDicomAssociate &association) {
  const size_t item = out.OpenItem(kItemUserInformation);
  if (association.IsMaxLength()) {
    const size_t sub = out.OpenItem(kItemMaxLength);
    out.U32(association.GetMaxLength());
    out.CloseItem(sub);
  }
  if (association.IsImplementClass())
    WriteTextItem(out, kItemImplementationClass, association.GetImplementClass());
  if (association.IsAsyncOperations()) {
    const size_t sub = out.OpenItem(kItemAsyncOperations);
    out.U16(association.GetInvokedOperations());
    out.U16(association.GetPerformedOperations());
    out.CloseItem(sub);
  }
  const unsigned int contexts = association.GetPresentationCount();
  // Two passes over the contexts keep all role selections ahead of all extended negotiations. Both
  // kinds carry the abstract syntax UID instead of the identifier, and the decoder maps it back
  // with FindAbstract.
  for (unsigned int i = 0; i < contexts; ++i) {
    const uint8_t id = association.GetPresentation(i);
    if (!association.IsRoleSelect(id))
      continue;
    const size_t sub = OpenUidItem(out, kItemRoleSelection, association.GetAbstract(id));
    out.Byte(association.GetUserRole(id));
    out.Byte(association.GetProviderRole(id));
    out.CloseItem(sub);
  }
  for (unsigned int i = 0; i < contexts; ++i) {
    const uint8_t id = association.GetPresentation(i);
    if (!association.GetLengthExtended(id))
      continue;
    const size_t sub = OpenUidItem(out, kItemExtendedNegotiation, association.GetAbstract(id));
    out.Bytes(association.GetExtended(id), association.GetLengthExtended(id));
    out.CloseItem(sub);
  }
  if (association.IsImplementVersion())
    WriteTextItem(out, kItemImplementationVersion, association.GetImplementVersion());
  for (unsigned int i = 0; i < association.GetUserInfoCount(); ++i) {
    const size_t sub = out.OpenItem(association.GetTypeUserInfo(i));
    out.Bytes(association.GetDataUserInfo(i), association.GetLengthUserInfo(i));
    out.CloseItem(sub);
  }
  out.CloseItem(item);
}

// The whole PDU; size is the total when out writes, ignored when it measures.
void WritePdu(PduWriter &out, const VDicomAssociate &association, size_t size) {
  out.Byte(association.IsRequest() ? kPduAssociateRequest : kPduAssociateAccept);
  out.Byte(0);
  // The length field does not count the PDU header itself. The measuring pass hands in exactly the
  // header size, which gives 0 here instead of wrapping below zero.
  out.U32(static_cast<uint32_t>(size - kPduHeaderSize));
  out.U16(association.GetVersion());
  out.U16(0);
  // The fields before this take 1 + 1 + 4 + 2 + 2 = 10 bytes, which is the offset where SetBinary
  // reads the called title.
  out.PaddedText(association.GetCalled(), kAeTitleField);
  out.PaddedText(association.GetCalling(), kAeTitleField);
  out.Zeros(32);
  WriteTextItem(out, kItemApplicationContext, association.GetApplication());
  for (unsigned int i = 0; i < association.GetPresentationCount(); ++i)
    WriteContext(out, association, association.GetPresentation(i));
  if (NeedsUserInformation(association))
    WriteUserInformation(out, association);
}

} // namespace

// With a null buffer only the needed size is stored in length. Otherwise length must hold the
// buffer's capacity on entry and receives the bytes written. On an error it keeps its old value.
int VDicomAssociate::GetBinary(uint8_t *buffer, uint32_t *length) const {
  if (!length)
    return VTDIC_ERR_ARGUMENT;
  PduWriter measure(nullptr);
  WritePdu(measure, *this, kPduHeaderSize);
  // The size must fit the 32-bit length that is handed back.
  if (measure.Failed() || measure.Position() > UINT32_MAX)
    return VTDIC_ERR_ARGUMENT;
  const size_t size = measure.Position();
  if (!buffer) {
    *length = static_cast<uint32_t>(size);
    return VTDIC_OK;
  }
  // Checked before the second pass, so a buffer that is too small is not written to at all.
  if (*length < size)
    return VTDIC_ERR_ARGUMENT;
  PduWriter out(buffer);
  WritePdu(out, *this, size);
  *length = static_cast<uint32_t>(size);
  return VTDIC_OK;
}

// Asks for the size, sizes the vector to match and then encodes into it. When measuring fails,
// bytes keeps its old contents.
int VDicomAssociateWire::Encode(const VDicomAssociate &association, std::vector<uint8_t> &bytes) {
  uint32_t length = 0;
  int result = association.GetBinary(nullptr, &length);
  if (result != VTDIC_OK)
    return result;
  bytes.assign(length, 0);
  return association.GetBinary(bytes.data(), &length);
}
