// Writes the A-ASSOCIATE harness's seeds: requests and accepts built with the library (the
// defaults, a default proposal, every kind of user information), each after its mode byte.
// Usage: associate_corpus <output folder>
#include <cstdio>
#include <string>
#include <vector>

#include <vtdic/associate.h>

#include "associate_fuzz.h"
#include "net/associate_wire.h"

namespace {

// Encoding comes before the file is opened, so an association that cannot be encoded leaves no
// file behind. The folder must already exist, since fopen does not create it.
bool Write(const std::string &folder, const char *name, uint8_t mode,
           const VDicomAssociate &association) {
  std::vector<uint8_t> bytes{mode};
  std::vector<uint8_t> pdu;
  if (VDicomAssociateWire::Encode(association, pdu) != 0)
    return false;
  bytes.insert(bytes.end(), pdu.begin(), pdu.end());
  FILE *out = std::fopen((folder + "/" + name).c_str(), "wb");
  if (!out)
    return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // fclose stands first so that the file is closed even after a short write; its result counts
  // because buffered bytes may fail only when flushed here.
  return std::fclose(out) == 0 && written;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: associate_corpus <output folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  VDicomAssociate plain;
  VDicomAssociate proposal;
  proposal.Default();
  proposal.SetCalled("STORESCP");
  VDicomAssociate rich;
  rich.SetCalled("STORESCP");
  rich.SetCalling("VTDIC");
  rich.SetImplementClass(1, "1.2.826.0.1.3680043.10.543.1");
  rich.SetImplementVersion(1, "VTDIC_1");
  rich.SetAsyncOperations(1, 2, 3);
  rich.AddPresentation(1, 0, "1.2.840.10008.1.1");
  rich.AddTransfer(1, "1.2.840.10008.1.2");
  rich.AddPresentation(3, 0, "1.2.840.10008.5.1.4.1.1.2");
  rich.AddTransfer(3, "1.2.840.10008.1.2.1");
  rich.AddTransfer(3, "1.2.840.10008.1.2");
  rich.SetRoleSelect(3, 1, 1, 0);
  const uint8_t extended[] = {1, 1, 0, 1};
  rich.SetExtended(3, extended, sizeof extended);
  // Each 0, 4 pair is the big-endian length of the four letters after it, so a longer text needs
  // its pair changed too.
  const uint8_t identity[] = {2, 1, 0, 4, 'u', 's', 'e', 'r', 0, 4, 'p', 'a', 's', 's'};
  rich.AddUserInfo(0x58, identity, sizeof identity);
  VDicomAssociate accept(0);
  accept.SetCalled("STORESCP");
  accept.SetCalling("VTDIC");
  accept.AddPresentation(1, 0, "1.2.840.10008.1.1");
  accept.AddTransfer(1, "1.2.840.10008.1.2");
  // Result 3 refuses this context, so it gets no transfer syntax, while contexts 1 and 5 are
  // accepted with one each.
  accept.AddPresentation(3, 3, "1.2.840.10008.5.1.4.1.1.2");
  accept.AddPresentation(5, 0, "1.2.840.10008.5.1.4.1.1.4");
  accept.AddTransfer(5, "1.2.840.10008.1.2.1");
  accept.SetRoleSelect(5, 1, 0, 1);
  accept.SetExtended(5, extended, sizeof extended);
  accept.SetImplementClass(1, "1.2.3.4");
  // The chain stops at the first seed that fails, leaving later ones unwritten and the exit status
  // 1. rich and accept are each written under both modes, so the two files of a pair differ only
  // in their first byte.
  const bool ok =
      Write(folder, "plain_request", 0, plain) && Write(folder, "default_proposal", 0, proposal) &&
      Write(folder, "rich_request", 0, rich) && Write(folder, "rich_request_referenced", 1, rich) &&
      Write(folder, "accept", 1, accept) && Write(folder, "accept_self", 0, accept);
  return ok ? 0 : 1;
}
