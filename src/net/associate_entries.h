// The entries an association object owns: presentation contexts and the user information
// sub-items it does not model itself.
#ifndef VTDIC_NET_ASSOCIATE_ENTRIES_H
#define VTDIC_NET_ASSOCIATE_ENTRIES_H

#include <vtdic/associate.h>

#include <string>
#include <vector>

#include "net/value_buffer.h"

struct VDicomAssociate::Context {
  uint8_t identifier = 0;
  uint8_t result = 0;
  std::string abstractSyntax;
  std::vector<std::string> transfers; // proposals in order; in an accept, the accepted first
  unsigned int roleSelect = 0;
  uint8_t userRole = 0;
  uint8_t providerRole = 0;
  vtdic::net::ValueBuffer extended;
};

struct VDicomAssociate::UserItem {
  uint8_t type = 0;
  vtdic::net::ValueBuffer data; // at most 65,535 bytes
};

#endif
