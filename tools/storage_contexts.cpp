/*
 * Matches instances to presentation contexts on both sides of the negotiation. The syntax read
 * from a loaded set goes into the proposal, and the same class and syntax strings are compared
 * again with the contexts the peer accepted. Uncompressed data may switch between uncompressed
 * syntaxes, while any other data needs its own.
 */
#include "storage_contexts.h"

#include <set>
#include <utility>

#include "dataset_text.h"

std::string StoredTransferSyntax(VDicomDS &set) {
  const std::string transfer = ElementText(set, VTDIC_TAG(0x0002, 0x0010));
  return transfer.empty() ? kImplicitLittle : transfer;
}

bool IsUncompressed(const std::string &uid) {
  return uid == kImplicitLittle || uid == "1.2.840.10008.1.2.1" || uid == "1.2.840.10008.1.2.2" ||
         uid == "1.2.840.10008.1.2.1.99";
}

void ProposeStorageContexts(const std::vector<StorageInstance> &instances,
                            VDicomAssociate &request, bool scpRole) {
  std::set<std::pair<std::string, std::string>> proposed;
  for (unsigned int i = 0; i < request.GetPresentationCount(); ++i) {
    const uint8_t id = request.GetPresentation(i);
    // Contexts the request already has count under their first transfer syntax, so an instance
    // with that pair adds no second one.
    proposed.insert({request.GetAbstract(id), request.GetTransfer(id, 0)});
  }
  for (const StorageInstance &instance : instances) {
    const unsigned int count = request.GetPresentationCount();
    if (count == kMaxContexts)
      break;
    if (!proposed.insert({instance.sopClass, instance.transfer}).second)
      continue;
    // Identifiers must be odd: a count of 0 gives 1, and 127 gives 255, the last that fits the
    // byte.
    const uint8_t id = static_cast<uint8_t>(2 * count + 1);
    request.AddPresentation(id, 0, instance.sopClass.c_str());
    request.AddTransfer(id, instance.transfer.c_str());
    if (IsUncompressed(instance.transfer) && instance.transfer != kImplicitLittle)
      request.AddTransfer(id, kImplicitLittle);
    if (scpRole)
      request.SetRoleSelect(id, 1, 1, 1);
  }
}

uint8_t AcceptedContextFor(VDicomAssociate *accept, const std::string &sopClass,
                           const std::string &transfer) {
  if (!accept)
    return 0;
  uint8_t other = 0;
  for (unsigned int i = 0; i < accept->GetPresentationCount(); ++i) {
    const uint8_t id = accept->GetPresentation(i);
    if (accept->GetResult(id) != 0 || sopClass != accept->GetAbstract(id) ||
        !accept->GetTransferCount(id))
      continue;
    const std::string accepted = accept->GetTransfer(id, 0);
    if (accepted == transfer)
      return id;
    // Only remembered, not returned, because a later context may match the syntax exactly.
    if (!other && IsUncompressed(transfer) && IsUncompressed(accepted))
      other = id;
  }
  return other;
}
