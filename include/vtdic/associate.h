// What one side proposes or answers when a DICOM association is negotiated: AE titles,
// application context, presentation contexts with their syntaxes, roles and extended
// negotiation, and the user information. The connection turns it into the bytes of an
// A-ASSOCIATE-RQ or -AC and parses received ones back.
#ifndef VTDIC_ASSOCIATE_H
#define VTDIC_ASSOCIATE_H

#include <cstdint>
#include <memory>
#include <vector>

#include <vtdic/export.h>

// Limits of the texts an association holds (characters, without the terminator).
constexpr unsigned int kAssociateTitleLength = 64; // AE titles (only 16 go on the wire)
constexpr unsigned int kAssociateUidLength = 64;   // context names, syntaxes, class UID
constexpr unsigned int kAssociateVersionNameLength = 16;
// Defaults after Reset.
constexpr uint32_t kAssociateDefaultMaxLength = 16384;
constexpr const char *kApplicationContextName = "1.2.840.10008.3.1.1.1";
// Default proposes at most this many presentation contexts (odd identifiers 1 to 255).
constexpr unsigned int kAssociateMaxDefaultContexts = 128;

// Copying copies deeply: the copy owns lists and buffers of its own. Every operation returning
// int gives 0 for success, 9 for an invalid argument or 2 when memory runs out. Pointers that
// the getters hand out point into the object and stay valid until that entry is changed or
// deleted.
class VTDIC_API VDicomAssociate {
public:
  // request non-zero: an A-ASSOCIATE-RQ; zero: an A-ASSOCIATE-AC.
  explicit VDicomAssociate(unsigned int request = 1);
  ~VDicomAssociate();
  VDicomAssociate(const VDicomAssociate &other);
  VDicomAssociate &operator=(const VDicomAssociate &other);

  // Deletes every presentation context and user information item and sets the defaults.
  void Reset(unsigned int request);
  // Reset with the current request flag, then one context per SOP class and meta SOP class of
  // the UID dictionary (at most 128), each with every uncompressed transfer syntax and both
  // roles. 0, or 2 when memory ran out (the contexts added so far stay).
  int Default();
  unsigned int IsRequest() const { return m_request; }
  void SetRequest(unsigned int request) { m_request = request ? 1 : 0; }

  uint16_t GetVersion() const { return m_version; }
  int SetVersion(uint16_t version);
  const char *GetCalled() const { return m_called; }
  int SetCalled(const char *title);
  const char *GetCalling() const { return m_calling; }
  int SetCalling(const char *title);
  const char *GetApplication() const { return m_application; }
  int SetApplication(const char *name);

  unsigned int IsMaxLength() const { return m_maxLengthPresent; }
  uint32_t GetMaxLength() const { return m_maxLength; }
  // 9 when the length is odd or below 8, whatever the flag.
  int SetMaxLength(unsigned int present, uint32_t length);
  unsigned int IsImplementClass() const { return m_implementClassPresent; }
  const char *GetImplementClass() const { return m_implementClass; }
  int SetImplementClass(unsigned int present, const char *uid);
  unsigned int IsAsyncOperations() const { return m_asyncPresent; }
  uint16_t GetInvokedOperations() const { return m_invoked; }
  uint16_t GetPerformedOperations() const { return m_performed; }
  int SetAsyncOperations(unsigned int present, uint16_t invoked, uint16_t performed);
  unsigned int IsImplementVersion() const { return m_implementVersionPresent; }
  const char *GetImplementVersion() const { return m_implementVersion; }
  int SetImplementVersion(unsigned int present, const char *name);

  // Presentation contexts, in insertion order (the order on the wire). An identifier names an
  // entry; an index counts entries from 0.
  unsigned int GetPresentationCount() const;
  uint8_t GetPresentation(unsigned int index) const; // 0 when out of range
  int SetPresentation(unsigned int index, uint8_t identifier);
  int AddPresentation(uint8_t identifier, uint8_t result, const char *abstractSyntax);
  void DelPresentation(uint8_t identifier);
  uint8_t GetResult(uint8_t identifier) const;
  int SetResult(uint8_t identifier, uint8_t result);
  const char *GetAbstract(uint8_t identifier) const;
  int SetAbstract(uint8_t identifier, const char *uid);
  // The first entry whose abstract syntax equals the UID exactly; 0 when none.
  uint8_t FindAbstract(const char *uid) const;
  unsigned int GetTransferCount(uint8_t identifier) const;
  const char *GetTransfer(uint8_t identifier, unsigned int index) const;
  int SetTransfer(uint8_t identifier, unsigned int index, const char *uid);
  int AddTransfer(uint8_t identifier, const char *uid);
  void DelTransfer(uint8_t identifier, unsigned int index);
  unsigned int IsRoleSelect(uint8_t identifier) const;
  uint8_t GetUserRole(uint8_t identifier) const;
  uint8_t GetProviderRole(uint8_t identifier) const;
  int SetRoleSelect(uint8_t identifier, unsigned int select, uint8_t userRole,
                    uint8_t providerRole);
  uint32_t GetLengthExtended(uint8_t identifier) const;
  const uint8_t *GetExtended(uint8_t identifier) const;
  // Copies the bytes; length 0 clears the data.
  int SetExtended(uint8_t identifier, const uint8_t *bytes, uint32_t length);

  // User information sub-items the class does not model itself, in insertion order.
  unsigned int GetUserInfoCount() const;
  uint8_t GetTypeUserInfo(unsigned int index) const;
  uint16_t GetLengthUserInfo(unsigned int index) const;
  const uint8_t *GetDataUserInfo(unsigned int index) const;
  int SetUserInfo(unsigned int index, uint8_t type, const uint8_t *data, uint16_t length);
  int AddUserInfo(uint8_t type, const uint8_t *data, uint16_t length);
  void DelUserInfo(unsigned int index);

private:
  struct Context;
  struct UserItem;
  friend class VDicomNet;
  friend struct VDicomAssociateWire;

  // The PDU image (two passes: a null buffer only computes the size into *length; then a
  // buffer of that size). 9 for a null length, a buffer smaller than the image, or an item
  // or sub-item whose length would pass 65,535 bytes.
  int GetBinary(uint8_t *buffer, uint32_t *length) const;
  // Parses a whole A-ASSOCIATE-RQ or -AC, header included. Role selection and extended
  // negotiation find their contexts in reference (this object when null). 0, 9, 17 or 18.
  int SetBinary(const uint8_t *buffer, uint32_t length, const VDicomAssociate *reference);
  Context *FindPresentation(uint8_t identifier) const;

  unsigned int m_request = 1;
  uint16_t m_version = 1;
  char m_called[kAssociateTitleLength + 1] = {};
  char m_calling[kAssociateTitleLength + 1] = {};
  char m_application[kAssociateUidLength + 1] = {};
  unsigned int m_maxLengthPresent = 1;
  uint32_t m_maxLength = kAssociateDefaultMaxLength;
  unsigned int m_implementClassPresent = 0;
  char m_implementClass[kAssociateUidLength + 1] = {};
  unsigned int m_asyncPresent = 0;
  uint16_t m_invoked = 1;
  uint16_t m_performed = 1;
  unsigned int m_implementVersionPresent = 0;
  char m_implementVersion[kAssociateVersionNameLength + 1] = {};
  // Entries are held by pointer so that texts handed out survive additions to the list.
  std::vector<std::unique_ptr<Context>> m_contexts;
  std::vector<std::unique_ptr<UserItem>> m_userItems;
};

#endif
