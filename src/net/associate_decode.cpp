// VDicomAssociate::SetBinary: parses a received A-ASSOCIATE-RQ or -AC. Every item and sub-item
// is checked against the item that holds it before a byte of it is read, so a hostile PDU
// gives 18 and nothing outside the buffer is touched.
#include <vtdic/associate.h>
#include <vtdic/results.h>

#include <cstring>
#include <new>
#include <string>

#include "dataset/storage/byte_order.h"
#include "net/associate_entries.h"
#include "net/associate_wire.h"
#include "net/pdu_codes.h"

using namespace vtdic::net;

namespace {

// A run of received bytes.
struct Span {
  const uint8_t *data;
  size_t size;
};

// The item at the start of rest: its type and content; rest moves past it. False when the
// header or the content runs past rest.
bool NextItem(Span &rest, uint8_t &type, Span &content) {
  // The header must be known to fit before its length bytes are read, and only then is the
  // subtraction below free of wrap-around.
  if (rest.size < kItemHeaderSize)
    return false;
  const size_t length = vtdic::Get16(rest.data + 2, false);
  // Compared by subtraction, so no sum can overflow. With 6 bytes after the header, a length of 6
  // is taken and leaves rest empty, while 7 is refused.
  if (length > rest.size - kItemHeaderSize)
    return false;
  type = rest.data[0];
  content = {rest.data + kItemHeaderSize, length};
  // Even an item with empty content moves rest past its header, so the loops that call this always
  // come to an end.
  rest = {rest.data + kItemHeaderSize + length, rest.size - kItemHeaderSize - length};
  return true;
}

// Text up to its first NUL, without leading and trailing spaces (some peers pad with either).
std::string Trimmed(const uint8_t *bytes, size_t length) {
  const char *text = reinterpret_cast<const char *>(bytes);
  // The NUL is looked for before trimming, so spaces in front of it count as trailing: " AB "
  // followed by a NUL and other bytes gives "AB".
  length = strnlen(text, length);
  size_t start = 0;
  while (start < length && text[start] == ' ')
    ++start;
  while (length > start && text[length - 1] == ' ')
    --length;
  return std::string(text + start, length - start);
}

// The field needs length + 1 bytes. Trimming can only shorten the text, so callers make this fit
// by limiting length to the field's capacity beforehand.
void StoreTrimmed(char *field, const uint8_t *bytes, size_t length) {
  const std::string text = Trimmed(bytes, length);
  std::memcpy(field, text.c_str(), text.size() + 1);
}

// The UID that starts a role selection or extended negotiation sub-item (a 16-bit length,
// then the UID); rest receives what follows it. False when it does not fit.
bool LeadingUid(Span content, std::string &uid, Span &rest) {
  if (content.size < 2)
    return false;
  const size_t length = vtdic::Get16(content.data, false);
  // Checked against both the longest UID and the bytes really there. For 9 bytes of content and a
  // length of 5, the UID takes 5 and rest receives 2.
  if (length > kAssociateUidLength || length > content.size - 2)
    return false;
  uid = Trimmed(content.data + 2, length);
  rest = {content.data + 2 + length, content.size - 2 - length};
  return true;
}

} // namespace

// Reads one presentation context: identifier at byte 0, result at byte 2, sub-items from byte 4.
// Bytes 1 and 3 are ignored.
int VDicomAssociateWire::Context(VDicomAssociate &self, const uint8_t *data, size_t size) {
  const Span content{data, size};
  if (content.size < 4)
    return VTDIC_ERR_ASSOCIATE_MALFORMED;
  const uint8_t identifier = content.data[0];
  // The context is added first, with an empty abstract syntax, because SetAbstract and AddTransfer
  // find it by identifier. It stays empty when no abstract syntax sub-item follows. A repeated
  // identifier is refused here and ends the parse.
  int result = self.AddPresentation(identifier, content.data[2], "");
  if (result != VTDIC_OK)
    return result;
  Span rest{content.data + 4, content.size - 4};
  while (rest.size) {
    uint8_t type;
    Span sub;
    if (!NextItem(rest, type, sub))
      return VTDIC_ERR_ASSOCIATE_MALFORMED;
    // Other sub-items are skipped; NextItem has already moved rest past them.
    if (type != kItemAbstractSyntax && type != kItemTransferSyntax)
      continue;
    // An over-long UID is cut to the limit rather than refused, so the length check in SetAbstract
    // and AddTransfer passes.
    const std::string uid =
        Trimmed(sub.data, sub.size < kAssociateUidLength ? sub.size : kAssociateUidLength);
    // A second abstract syntax replaces the first, whereas transfer syntaxes are collected in the
    // order received.
    result = type == kItemAbstractSyntax ? self.SetAbstract(identifier, uid.c_str())
                                         : self.AddTransfer(identifier, uid.c_str());
    if (result != VTDIC_OK)
      return result;
  }
  return VTDIC_OK;
}

// Stores one user information sub-item in self. Role selection and extended negotiation name a
// context by its abstract syntax UID, which is looked up in reference; the identifier found there
// then selects the context in self. This lets an accept, whose contexts may carry no abstract
// syntax, be matched through its request.
int VDicomAssociateWire::UserSubItem(VDicomAssociate &self, uint8_t type, const uint8_t *data,
                                     size_t size, const VDicomAssociate &reference) {
  const Span content{data, size};
  std::string uid;
  Span after;
  switch (type) {
  case kItemMaxLength:
    if (content.size < 4)
      return VTDIC_ERR_ASSOCIATE_MALFORMED;
    self.m_maxLengthPresent = 1;
    // Stored as received, including values that SetMaxLength would refuse.
    self.m_maxLength = vtdic::Get32(content.data, false);
    return VTDIC_OK;
  case kItemImplementationClass:
    if (content.size > kAssociateUidLength)
      return VTDIC_ERR_ASSOCIATE_MALFORMED;
    self.m_implementClassPresent = 1;
    StoreTrimmed(self.m_implementClass, content.data, content.size);
    return VTDIC_OK;
  case kItemAsyncOperations:
    if (content.size < 4)
      return VTDIC_ERR_ASSOCIATE_MALFORMED;
    self.m_asyncPresent = 1;
    self.m_invoked = vtdic::Get16(content.data, false);
    self.m_performed = vtdic::Get16(content.data + 2, false);
    return VTDIC_OK;
  case kItemRoleSelection: {
    // Exactly two bytes must follow the UID: the user role, then the provider role.
    if (!LeadingUid(content, uid, after) || after.size != 2)
      return VTDIC_ERR_ASSOCIATE_MALFORMED;
    const uint8_t identifier = reference.FindAbstract(uid.c_str());
    // A UID that reference does not know gives 0, and the sub-item is ignored without failing the
    // parse.
    return identifier ? self.SetRoleSelect(identifier, 1, after.data[0], after.data[1]) : VTDIC_OK;
  }
  case kItemImplementationVersion:
    if (content.size > kAssociateUidLength)
      return VTDIC_ERR_ASSOCIATE_MALFORMED;
    self.m_implementVersionPresent = 1;
    // A name longer than its field but within the UID limit is cut to fit; only one above that
    // limit is malformed.
    StoreTrimmed(self.m_implementVersion, content.data,
                 content.size < kAssociateVersionNameLength ? content.size
                                                            : kAssociateVersionNameLength);
    return VTDIC_OK;
  case kItemExtendedNegotiation: {
    if (!LeadingUid(content, uid, after))
      return VTDIC_ERR_ASSOCIATE_MALFORMED;
    const uint8_t identifier = reference.FindAbstract(uid.c_str());
    return identifier ? self.SetExtended(identifier, after.data, static_cast<uint32_t>(after.size))
                      : VTDIC_OK;
  }
  default:
    // Unrecognised types are kept as raw user items, which GetBinary writes out again. The cast is
    // lossless because the size came from a 16-bit length field.
    return self.AddUserInfo(type, content.data, static_cast<uint16_t>(content.size));
  }
}

int VDicomAssociateWire::UserInformation(VDicomAssociate &self, const uint8_t *data, size_t size,
                                         const VDicomAssociate &reference) {
  Span content{data, size};
  while (content.size) {
    uint8_t type;
    Span sub;
    if (!NextItem(content, type, sub))
      return VTDIC_ERR_ASSOCIATE_MALFORMED;
    const int result = UserSubItem(self, type, sub.data, sub.size, reference);
    if (result != VTDIC_OK)
      return result;
  }
  return VTDIC_OK;
}

// Replaces the whole object with the received PDU. A null buffer leaves it untouched, but any
// later failure leaves it reset or filled up to the failing item, so the contents count only on
// VTDIC_OK. Without a reference the object's own contexts serve as one, so they must come before
// the user information in the PDU to be found.
int VDicomAssociate::SetBinary(const uint8_t *buffer, uint32_t length,
                               const VDicomAssociate *reference) {
  if (!buffer)
    return VTDIC_ERR_ARGUMENT;
  Reset(1);
  // Reset marks the maximum length as present; clearing all four flags makes them tell what the
  // PDU really carried. The values behind them stay at their defaults.
  m_maxLengthPresent = m_implementClassPresent = m_asyncPresent = m_implementVersionPresent = 0;
  if (length < kAssociateFixedSize)
    return VTDIC_ERR_ASSOCIATE_MALFORMED;
  // The PDU length field is not consulted: the received size bounds the parse.
  m_request = buffer[0] == kPduAssociateRequest ? 1 : 0;
  // The version is at byte 6, the called title at 10 and the calling title at 26, all inside the
  // fixed part whose size was checked above.
  m_version = vtdic::Get16(buffer + 6, false);
  StoreTrimmed(m_called, buffer + 10, kAeTitleField);
  StoreTrimmed(m_calling, buffer + 26, kAeTitleField);
  Span rest{buffer + kAssociateFixedSize, length - kAssociateFixedSize};
  while (rest.size) {
    uint8_t type;
    Span content;
    if (!NextItem(rest, type, content))
      return VTDIC_ERR_ASSOCIATE_MALFORMED;
    int result = VTDIC_OK;
    switch (type) {
    case kItemApplicationContext:
      if (content.size > kAssociateUidLength)
        return VTDIC_ERR_ASSOCIATE_MALFORMED;
      StoreTrimmed(m_application, content.data, content.size);
      break;
    case kItemPresentationRequest:
    case kItemPresentationAccept:
      result = VDicomAssociateWire::Context(*this, content.data, content.size);
      break;
    case kItemUserInformation:
      result = VDicomAssociateWire::UserInformation(*this, content.data, content.size,
                                                    reference ? *reference : *this);
      break;
    default:
      // An unknown item at this level ends the parse, unlike unknown sub-items, which are skipped
      // or kept.
      return VTDIC_ERR_ASSOCIATE_ITEM;
    }
    if (result != VTDIC_OK)
      return result;
  }
  return VTDIC_OK;
}
