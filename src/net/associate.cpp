// VDicomAssociate: construction, copies and the field and list accessors. Encoding and
// parsing of the PDU live in associate_encode.cpp and associate_decode.cpp.
#include <vtdic/associate.h>
#include <vtdic/results.h>

#include <cstring>
#include <new>

#include "net/associate_entries.h"

namespace {

// Copies text into a field of limit characters; 9 for a null or over-long text.
int StoreText(char *field, unsigned int limit, const char *text) {
  if (!text)
    return VTDIC_ERR_ARGUMENT;
  // Looking one character past the limit is enough to tell a text that just fits from one that is
  // too long, without scanning an unterminated text further. The field needs limit + 1 bytes, and
  // a refused text leaves it unchanged.
  const size_t length = strnlen(text, limit + 1);
  if (length > limit)
    return VTDIC_ERR_ARGUMENT;
  std::memcpy(field, text, length);
  field[length] = '\0';
  return VTDIC_OK;
}

// Checks only for null and length, not the characters. An empty text passes, which the decoder
// relies on when it adds a context before knowing its abstract syntax.
bool ValidUid(const char *uid) {
  return uid && strnlen(uid, kAssociateUidLength + 1) <= kAssociateUidLength;
}

} // namespace

VDicomAssociate::VDicomAssociate(unsigned int request) { Reset(request); }

VDicomAssociate::~VDicomAssociate() = default;

// The assignment resets the object before copying, so the plain fields get their values there even
// when the copy runs out of memory.
VDicomAssociate::VDicomAssociate(const VDicomAssociate &other) { *this = other; }

// A deep copy. When memory runs out on the way, the object is left reset.
VDicomAssociate &VDicomAssociate::operator=(const VDicomAssociate &other) {
  if (this == &other)
    return *this;
  // Resetting first gives every early return below the same outcome: an empty object that keeps
  // only the request or accept kind of the source.
  Reset(other.m_request);
  try {
    // Both lists are built in locals and moved in only when complete, so a failure halfway cannot
    // leave some of the contexts in the object.
    std::vector<std::unique_ptr<Context>> contexts;
    for (const auto &source : other.m_contexts) {
      auto copy = std::make_unique<Context>();
      copy->identifier = source->identifier;
      copy->result = source->result;
      copy->abstractSyntax = source->abstractSyntax;
      copy->transfers = source->transfers;
      copy->roleSelect = source->roleSelect;
      copy->userRole = source->userRole;
      copy->providerRole = source->providerRole;
      if (!copy->extended.Assign(source->extended.Data(), source->extended.Size()))
        return *this;
      contexts.push_back(std::move(copy));
    }
    std::vector<std::unique_ptr<UserItem>> items;
    for (const auto &source : other.m_userItems) {
      auto copy = std::make_unique<UserItem>();
      copy->type = source->type;
      if (!copy->data.Assign(source->data.Data(), source->data.Size()))
        return *this;
      items.push_back(std::move(copy));
    }
    // From here on nothing allocates: the moves and the fixed-size copies below cannot fail, so
    // the fields always match the lists.
    m_contexts = std::move(contexts);
    m_userItems = std::move(items);
  } catch (const std::bad_alloc &) {
    return *this;
  }
  m_version = other.m_version;
  std::memcpy(m_called, other.m_called, sizeof m_called);
  std::memcpy(m_calling, other.m_calling, sizeof m_calling);
  std::memcpy(m_application, other.m_application, sizeof m_application);
  m_maxLengthPresent = other.m_maxLengthPresent;
  m_maxLength = other.m_maxLength;
  m_implementClassPresent = other.m_implementClassPresent;
  std::memcpy(m_implementClass, other.m_implementClass, sizeof m_implementClass);
  m_asyncPresent = other.m_asyncPresent;
  m_invoked = other.m_invoked;
  m_performed = other.m_performed;
  m_implementVersionPresent = other.m_implementVersionPresent;
  std::memcpy(m_implementVersion, other.m_implementVersion, sizeof m_implementVersion);
  return *this;
}

// Brings back the defaults: no contexts or user items, version 1, empty titles, the standard
// application context name and the default maximum length marked as present. The other optional
// items are marked absent. Any pointer handed out earlier into a context or user item is dead
// afterwards.
void VDicomAssociate::Reset(unsigned int request) {
  m_contexts.clear();
  m_userItems.clear();
  m_request = request ? 1 : 0;
  m_version = 1;
  m_called[0] = m_calling[0] = '\0';
  StoreText(m_application, kAssociateUidLength, kApplicationContextName);
  m_maxLengthPresent = 1;
  m_maxLength = kAssociateDefaultMaxLength;
  m_implementClassPresent = 0;
  m_implementClass[0] = '\0';
  m_asyncPresent = 0;
  // One operation each way is kept as the value even though the item itself is marked absent.
  m_invoked = m_performed = 1;
  m_implementVersionPresent = 0;
  m_implementVersion[0] = '\0';
}

int VDicomAssociate::SetVersion(uint16_t version) {
  m_version = version;
  return VTDIC_OK;
}

int VDicomAssociate::SetCalled(const char *title) {
  return StoreText(m_called, kAssociateTitleLength, title);
}

int VDicomAssociate::SetCalling(const char *title) {
  return StoreText(m_calling, kAssociateTitleLength, title);
}

int VDicomAssociate::SetApplication(const char *name) {
  return StoreText(m_application, kAssociateUidLength, name);
}

// The length must be even and at least 8, also when present is 0; 7 and 9 are refused, 8 is
// accepted. On refusal both the flag and the old length stay. The decoder writes the field
// directly, so a received length is not held to this rule.
int VDicomAssociate::SetMaxLength(unsigned int present, uint32_t length) {
  if (length < 8 || length % 2)
    return VTDIC_ERR_ARGUMENT;
  m_maxLengthPresent = present ? 1 : 0;
  m_maxLength = length;
  return VTDIC_OK;
}

// The text is checked and stored even when present is 0, so a null uid is refused in that case
// too. The flag changes only after the text was stored, which keeps the two in step.
int VDicomAssociate::SetImplementClass(unsigned int present, const char *uid) {
  const int result = StoreText(m_implementClass, kAssociateUidLength, uid);
  if (result == VTDIC_OK)
    m_implementClassPresent = present ? 1 : 0;
  return result;
}

int VDicomAssociate::SetAsyncOperations(unsigned int present, uint16_t invoked,
                                        uint16_t performed) {
  m_asyncPresent = present ? 1 : 0;
  m_invoked = invoked;
  m_performed = performed;
  return VTDIC_OK;
}

int VDicomAssociate::SetImplementVersion(unsigned int present, const char *name) {
  const int result = StoreText(m_implementVersion, kAssociateVersionNameLength, name);
  if (result == VTDIC_OK)
    m_implementVersionPresent = present ? 1 : 0;
  return result;
}

// Presentation contexts.

VDicomAssociate::Context *VDicomAssociate::FindPresentation(uint8_t identifier) const {
  // A linear search; at most one context can match, since AddPresentation and SetPresentation
  // refuse an identifier that is already taken. The contexts are held by pointer, so the result
  // stays valid when the list grows and ends when that context is deleted or the object is reset.
  for (const auto &context : m_contexts)
    if (context->identifier == identifier)
      return context.get();
  return nullptr;
}

unsigned int VDicomAssociate::GetPresentationCount() const {
  return static_cast<unsigned int>(m_contexts.size());
}

uint8_t VDicomAssociate::GetPresentation(unsigned int index) const {
  // An index past the end gives 0 rather than an error, so loops should be bounded by
  // GetPresentationCount.
  return index < m_contexts.size() ? m_contexts[index]->identifier : 0;
}

int VDicomAssociate::SetPresentation(unsigned int index, uint8_t identifier) {
  if (index >= m_contexts.size())
    return VTDIC_ERR_ARGUMENT;
  Context *holder = FindPresentation(identifier);
  // Giving a context the identifier it already has is allowed; only one held by another context is
  // refused.
  if (holder && holder != m_contexts[index].get())
    return VTDIC_ERR_ARGUMENT;
  m_contexts[index]->identifier = identifier;
  return VTDIC_OK;
}

// Appends a context, so list order is the order of adding, and GetBinary writes them in that
// order. A duplicate identifier is an argument error, the same code as for a bad UID. Transfer
// syntaxes, roles and extended data are set afterwards through the identifier.
int VDicomAssociate::AddPresentation(uint8_t identifier, uint8_t result,
                                     const char *abstractSyntax) {
  if (!ValidUid(abstractSyntax) || FindPresentation(identifier))
    return VTDIC_ERR_ARGUMENT;
  try {
    // The context is filled before it joins the list, so running out of memory leaves the list as
    // it was.
    auto context = std::make_unique<Context>();
    context->identifier = identifier;
    context->result = result;
    context->abstractSyntax = abstractSyntax;
    m_contexts.push_back(std::move(context));
  } catch (const std::bad_alloc &) {
    return VTDIC_ERR_MEMORY;
  }
  return VTDIC_OK;
}

void VDicomAssociate::DelPresentation(uint8_t identifier) {
  for (auto it = m_contexts.begin(); it != m_contexts.end(); ++it)
    if ((*it)->identifier == identifier) {
      // Erasing invalidates the iterator, so the loop must end here; identifiers are unique, so no
      // second match is missed.
      m_contexts.erase(it);
      return;
    }
}

// Gives 0 for an unknown identifier, which looks the same as a stored result of 0.
uint8_t VDicomAssociate::GetResult(uint8_t identifier) const {
  const Context *context = FindPresentation(identifier);
  return context ? context->result : 0;
}

int VDicomAssociate::SetResult(uint8_t identifier, uint8_t result) {
  Context *context = FindPresentation(identifier);
  if (!context)
    return VTDIC_ERR_ARGUMENT;
  context->result = result;
  return VTDIC_OK;
}

const char *VDicomAssociate::GetAbstract(uint8_t identifier) const {
  const Context *context = FindPresentation(identifier);
  // The pointer leads into the context's own string: it holds until the abstract syntax is
  // changed, the context is deleted or the object is reset or destroyed.
  return context ? context->abstractSyntax.c_str() : nullptr;
}

int VDicomAssociate::SetAbstract(uint8_t identifier, const char *uid) {
  Context *context = FindPresentation(identifier);
  if (!context || !ValidUid(uid))
    return VTDIC_ERR_ARGUMENT;
  try {
    context->abstractSyntax = uid;
  } catch (const std::bad_alloc &) {
    return VTDIC_ERR_MEMORY;
  }
  return VTDIC_OK;
}

// Returns the identifier of the first context, in list order, whose abstract syntax matches
// exactly. When several contexts share one, the later ones are not reached this way. The decoder
// takes 0 as no match.
uint8_t VDicomAssociate::FindAbstract(const char *uid) const {
  if (!uid)
    return 0;
  for (const auto &context : m_contexts)
    if (context->abstractSyntax == uid)
      return context->identifier;
  return 0;
}

unsigned int VDicomAssociate::GetTransferCount(uint8_t identifier) const {
  const Context *context = FindPresentation(identifier);
  return context ? static_cast<unsigned int>(context->transfers.size()) : 0;
}

const char *VDicomAssociate::GetTransfer(uint8_t identifier, unsigned int index) const {
  const Context *context = FindPresentation(identifier);
  if (!context || index >= context->transfers.size())
    return nullptr;
  // Adding, replacing or deleting transfer syntaxes of this context can invalidate the pointer, so
  // copy the text if it must outlive such a call.
  return context->transfers[index].c_str();
}

int VDicomAssociate::SetTransfer(uint8_t identifier, unsigned int index, const char *uid) {
  Context *context = FindPresentation(identifier);
  if (!context || index >= context->transfers.size() || !ValidUid(uid))
    return VTDIC_ERR_ARGUMENT;
  try {
    context->transfers[index] = uid;
  } catch (const std::bad_alloc &) {
    return VTDIC_ERR_MEMORY;
  }
  return VTDIC_OK;
}

// Appends at the end without looking for duplicates. Order matters: for an accept, GetBinary
// writes only the first transfer syntax.
int VDicomAssociate::AddTransfer(uint8_t identifier, const char *uid) {
  Context *context = FindPresentation(identifier);
  if (!context || !ValidUid(uid))
    return VTDIC_ERR_ARGUMENT;
  try {
    context->transfers.emplace_back(uid);
  } catch (const std::bad_alloc &) {
    return VTDIC_ERR_MEMORY;
  }
  return VTDIC_OK;
}

void VDicomAssociate::DelTransfer(uint8_t identifier, unsigned int index) {
  Context *context = FindPresentation(identifier);
  // Later transfer syntaxes move down by one index, so a loop that deletes several should run from
  // the last to the first.
  if (context && index < context->transfers.size())
    context->transfers.erase(context->transfers.begin() + index);
}

unsigned int VDicomAssociate::IsRoleSelect(uint8_t identifier) const {
  const Context *context = FindPresentation(identifier);
  return context ? context->roleSelect : 0;
}

uint8_t VDicomAssociate::GetUserRole(uint8_t identifier) const {
  const Context *context = FindPresentation(identifier);
  return context ? context->userRole : 0;
}

uint8_t VDicomAssociate::GetProviderRole(uint8_t identifier) const {
  const Context *context = FindPresentation(identifier);
  return context ? context->providerRole : 0;
}

int VDicomAssociate::SetRoleSelect(uint8_t identifier, unsigned int select, uint8_t userRole,
                                   uint8_t providerRole) {
  Context *context = FindPresentation(identifier);
  if (!context)
    return VTDIC_ERR_ARGUMENT;
  // Any nonzero select is stored as 1. The roles are stored as given even when select is 0, but
  // GetBinary writes them only for a context with the flag set.
  context->roleSelect = select ? 1 : 0;
  context->userRole = userRole;
  context->providerRole = providerRole;
  return VTDIC_OK;
}

uint32_t VDicomAssociate::GetLengthExtended(uint8_t identifier) const {
  const Context *context = FindPresentation(identifier);
  // A length of 0 also means that GetBinary writes no extended negotiation for this context.
  return context ? static_cast<uint32_t>(context->extended.Size()) : 0;
}

const uint8_t *VDicomAssociate::GetExtended(uint8_t identifier) const {
  const Context *context = FindPresentation(identifier);
  return context ? context->extended.Data() : nullptr;
}

int VDicomAssociate::SetExtended(uint8_t identifier, const uint8_t *bytes, uint32_t length) {
  Context *context = FindPresentation(identifier);
  // A null pointer is accepted only together with length 0.
  if (!context || (length && !bytes))
    return VTDIC_ERR_ARGUMENT;
  return context->extended.Assign(bytes, length) ? VTDIC_OK : VTDIC_ERR_MEMORY;
}

// User information items.

unsigned int VDicomAssociate::GetUserInfoCount() const {
  return static_cast<unsigned int>(m_userItems.size());
}

uint8_t VDicomAssociate::GetTypeUserInfo(unsigned int index) const {
  return index < m_userItems.size() ? m_userItems[index]->type : 0;
}

uint16_t VDicomAssociate::GetLengthUserInfo(unsigned int index) const {
  // The narrowing loses nothing, since AddUserInfo and SetUserInfo accept at most a 16-bit length.
  return index < m_userItems.size() ? static_cast<uint16_t>(m_userItems[index]->data.Size()) : 0;
}

const uint8_t *VDicomAssociate::GetDataUserInfo(unsigned int index) const {
  return index < m_userItems.size() ? m_userItems[index]->data.Data() : nullptr;
}

int VDicomAssociate::SetUserInfo(unsigned int index, uint8_t type, const uint8_t *data,
                                 uint16_t length) {
  if (index >= m_userItems.size() || (length && !data))
    return VTDIC_ERR_ARGUMENT;
  UserItem &item = *m_userItems[index];
  if (!item.data.Assign(data, length))
    return VTDIC_ERR_MEMORY;
  // The type is changed only after the data was stored, so a failed call does not put a new type
  // on the item.
  item.type = type;
  return VTDIC_OK;
}

int VDicomAssociate::AddUserInfo(uint8_t type, const uint8_t *data, uint16_t length) {
  if (length && !data)
    return VTDIC_ERR_ARGUMENT;
  try {
    auto item = std::make_unique<UserItem>();
    item->type = type;
    if (!item->data.Assign(data, length))
      return VTDIC_ERR_MEMORY;
    // The item joins the list only once its data is complete, so both memory failures leave the
    // list unchanged.
    m_userItems.push_back(std::move(item));
  } catch (const std::bad_alloc &) {
    return VTDIC_ERR_MEMORY;
  }
  return VTDIC_OK;
}

void VDicomAssociate::DelUserInfo(unsigned int index) {
  // Later items move down by one index; an index past the end is ignored.
  if (index < m_userItems.size())
    m_userItems.erase(m_userItems.begin() + index);
}
