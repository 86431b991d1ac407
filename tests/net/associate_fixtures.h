// What the association tests share: the UIDs they propose and the image of an association.
#ifndef VTDIC_TESTS_NET_ASSOCIATE_FIXTURES_H
#define VTDIC_TESTS_NET_ASSOCIATE_FIXTURES_H

#include <gtest/gtest.h>

#include <vtdic/associate.h>
#include <vtdic/results.h>

#include "net/associate_wire.h"
#include "pdu_builder.h"

constexpr const char *kVerification = "1.2.840.10008.1.1";
constexpr const char *kCtStorage = "1.2.840.10008.5.1.4.1.1.2";
constexpr const char *kImplicit = "1.2.840.10008.1.2";
constexpr const char *kExplicit = "1.2.840.10008.1.2.1";

// A failed encode is recorded as a test failure but does not stop the caller, which then goes on
// with whatever bytes were produced.
inline Bytes Encoded(const VDicomAssociate &association) {
  Bytes bytes;
  EXPECT_EQ(VDicomAssociateWire::Encode(association, bytes), VTDIC_OK);
  return bytes;
}

// A request using every kind of field.
inline void FillRichRequest(VDicomAssociate &a) {
  a.Reset(1);
  a.SetCalled("STORESCP");
  a.SetCalling("VTDIC");
  a.SetVersion(1);
  a.SetMaxLength(1, 32768);
  a.SetImplementClass(1, "1.2.826.0.1.3680043.9.7.1");
  a.SetImplementVersion(1, "VTDIC_1_0");
  a.SetAsyncOperations(1, 3, 5);
  a.AddPresentation(1, 0, kVerification);
  // A transfer syntax can only be added to a context that exists, so each AddPresentation comes
  // before the calls that use its identifier. The same holds for role selection.
  a.AddTransfer(1, kImplicit);
  a.AddPresentation(3, 0, kCtStorage);
  a.AddTransfer(3, kExplicit);
  a.AddTransfer(3, kImplicit);
  a.SetRoleSelect(3, 1, 1, 0);
  const uint8_t extended[] = {1, 0, 1, 0, 9};
  a.SetExtended(3, extended, sizeof extended);
  const uint8_t identity[] = {1, 0, 0, 4, 'u', 's', 'e', 'r', 0, 0};
  a.AddUserInfo(0x58, identity, sizeof identity);
  // An empty entry is valid with a null pointer because its length is 0. It also gives the encoded
  // image an item with no data, which is the last one in the PDU.
  a.AddUserInfo(0x57, nullptr, 0);
}

#endif
