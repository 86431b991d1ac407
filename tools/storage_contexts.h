// Presentation contexts for C-STORE: proposed one per SOP class and transfer syntax of the
// instances to send, and the accepted one an instance travels on.
#ifndef VTDIC_TOOLS_STORAGE_CONTEXTS_H
#define VTDIC_TOOLS_STORAGE_CONTEXTS_H

#include <vtdic.h>

#include <string>
#include <vector>

struct StorageInstance {
  std::string sopClass, transfer;
};

// Most contexts one association proposes (odd identifiers 1 to 255).
constexpr unsigned int kMaxContexts = 128;
constexpr const char *kImplicitLittle = "1.2.840.10008.1.2";

// The transfer syntax a loaded file was stored in (implicit VR little endian without one).
std::string StoredTransferSyntax(VDicomDS &set);
bool IsUncompressed(const std::string &uid);
// Adds a context per SOP class and transfer syntax after those the request has, up to
// kMaxContexts; uncompressed data may also travel as implicit VR little endian, which every
// peer takes. With scpRole each context proposes that we also take the SCP role (for C-GET).
void ProposeStorageContexts(const std::vector<StorageInstance> &instances,
                            VDicomAssociate &request, bool scpRole = false);
// The accepted context of the SOP class that carries an instance of that transfer syntax: one
// of the same syntax, else for uncompressed data one of any uncompressed syntax. 0 when none.
uint8_t AcceptedContextFor(VDicomAssociate *accept, const std::string &sopClass,
                           const std::string &transfer);

#endif
