// Association objects: field rules, the default proposal, deep copies, and the PDU image both
// ways, including received PDUs whose lengths lie.
#include <gtest/gtest.h>

#include <vtdic/associate.h>
#include <vtdic/results.h>
#include <vtdic/uid.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "associate_fixtures.h"
#include "net/associate_wire.h"
#include "pdu_builder.h"

namespace {

// Returns the raw result code, so that tests can expect refusals as well as success. The optional
// reference is the request against which an accept is read.
int Parse(VDicomAssociate &target, const Bytes &pdu, const VDicomAssociate *reference = nullptr) {
  return VDicomAssociateWire::SetBinary(target, pdu.data(), uint32_t(pdu.size()), reference);
}

// Every field and entry the two objects hold, compared one by one.
void ExpectSame(const VDicomAssociate &a, const VDicomAssociate &b) {
  EXPECT_EQ(a.IsRequest(), b.IsRequest());
  EXPECT_EQ(a.GetVersion(), b.GetVersion());
  EXPECT_STREQ(a.GetCalled(), b.GetCalled());
  EXPECT_STREQ(a.GetCalling(), b.GetCalling());
  EXPECT_STREQ(a.GetApplication(), b.GetApplication());
  EXPECT_EQ(a.IsMaxLength(), b.IsMaxLength());
  EXPECT_EQ(a.GetMaxLength(), b.GetMaxLength());
  EXPECT_EQ(a.IsImplementClass(), b.IsImplementClass());
  EXPECT_STREQ(a.GetImplementClass(), b.GetImplementClass());
  EXPECT_EQ(a.IsAsyncOperations(), b.IsAsyncOperations());
  EXPECT_EQ(a.GetInvokedOperations(), b.GetInvokedOperations());
  EXPECT_EQ(a.GetPerformedOperations(), b.GetPerformedOperations());
  EXPECT_EQ(a.IsImplementVersion(), b.IsImplementVersion());
  EXPECT_STREQ(a.GetImplementVersion(), b.GetImplementVersion());
  // The counts are asserted because the loops below index both objects by the first one's count. A
  // failed ASSERT leaves this helper only; the calling test goes on.
  ASSERT_EQ(a.GetPresentationCount(), b.GetPresentationCount());
  for (unsigned int i = 0; i < a.GetPresentationCount(); ++i) {
    // Contexts must match in order as well as in content: the identifier is read by position from
    // both, and all further lookups go by that identifier.
    const uint8_t id = a.GetPresentation(i);
    ASSERT_EQ(id, b.GetPresentation(i));
    EXPECT_EQ(a.GetResult(id), b.GetResult(id));
    EXPECT_STREQ(a.GetAbstract(id), b.GetAbstract(id));
    ASSERT_EQ(a.GetTransferCount(id), b.GetTransferCount(id)) << "context " << int(id);
    for (unsigned int t = 0; t < a.GetTransferCount(id); ++t)
      EXPECT_STREQ(a.GetTransfer(id, t), b.GetTransfer(id, t));
    EXPECT_EQ(a.IsRoleSelect(id), b.IsRoleSelect(id));
    EXPECT_EQ(a.GetUserRole(id), b.GetUserRole(id));
    EXPECT_EQ(a.GetProviderRole(id), b.GetProviderRole(id));
    ASSERT_EQ(a.GetLengthExtended(id), b.GetLengthExtended(id));
    // An empty field may have no buffer behind it, and memcmp must not be given a null pointer
    // even for a length of 0.
    if (a.GetLengthExtended(id)) {
      EXPECT_EQ(0, std::memcmp(a.GetExtended(id), b.GetExtended(id), a.GetLengthExtended(id)));
    }
  }
  ASSERT_EQ(a.GetUserInfoCount(), b.GetUserInfoCount());
  for (unsigned int i = 0; i < a.GetUserInfoCount(); ++i) {
    EXPECT_EQ(a.GetTypeUserInfo(i), b.GetTypeUserInfo(i));
    ASSERT_EQ(a.GetLengthUserInfo(i), b.GetLengthUserInfo(i));
    if (a.GetLengthUserInfo(i)) {
      EXPECT_EQ(0, std::memcmp(a.GetDataUserInfo(i), b.GetDataUserInfo(i), a.GetLengthUserInfo(i)));
    }
  }
}

TEST(AssociateFields, DefaultsAfterResetAndTheirImage) {
  VDicomAssociate a(1);
  EXPECT_STREQ(a.GetApplication(), "1.2.840.10008.3.1.1.1");
  EXPECT_EQ(a.GetVersion(), 1);
  EXPECT_EQ(a.IsMaxLength(), 1u);
  EXPECT_EQ(a.GetMaxLength(), 16384u);
  EXPECT_EQ(a.IsImplementClass(), 0u);
  EXPECT_EQ(a.GetInvokedOperations(), 1);
  const Bytes pdu = Encoded(a);
  // The 74 fixed bytes are followed by the application context, 4 + 21 bytes, and by the user
  // information, 4 + 4 + 4 bytes: 74 + 25 + 12 = 111.
  ASSERT_EQ(pdu.size(), 111u);
  const Bytes expected = AssociatePdu(
      1, Cat({Item(0x10, Text("1.2.840.10008.3.1.1.1")), Item(0x50, Item(0x51, U32(16384)))}), "",
      "");
  EXPECT_EQ(pdu, expected);
  // The low byte of the PDU's length field, which does not count the 6 header bytes: 111 - 6 =
  // 105.
  EXPECT_EQ(pdu[5], 105);
}

// One text field under test. The setter is a plain function pointer, so the lambdas in the table
// must not capture anything, and limit is the longest text the setter accepts.
struct TextCase {
  const char *name;
  int (*set)(VDicomAssociate &, const char *);
  unsigned int limit;
};

TEST(AssociateFields, TextsRefuseNullAndOverLongAndKeepTheOldValue) {
  const TextCase cases[] = {
      {"called", [](VDicomAssociate &a, const char *t) { return a.SetCalled(t); }, 64},
      {"calling", [](VDicomAssociate &a, const char *t) { return a.SetCalling(t); }, 64},
      {"application", [](VDicomAssociate &a, const char *t) { return a.SetApplication(t); }, 64},
      {"class", [](VDicomAssociate &a, const char *t) { return a.SetImplementClass(1, t); }, 64},
      {"version", [](VDicomAssociate &a, const char *t) { return a.SetImplementVersion(1, t); },
       16},
  };
  for (const TextCase &c : cases) {
    SCOPED_TRACE(c.name);
    VDicomAssociate a;
    const std::string longest(c.limit, '7');
    EXPECT_EQ(c.set(a, longest.c_str()), VTDIC_OK);
    // The refused text consists of 8s and the accepted one of 7s, so the search below can tell
    // which of them the object kept.
    EXPECT_EQ(c.set(a, std::string(c.limit + 1, '8').c_str()), VTDIC_ERR_ARGUMENT);
    EXPECT_EQ(c.set(a, nullptr), VTDIC_ERR_ARGUMENT);
    VDicomAssociate copy(a);
    EXPECT_EQ(Encoded(copy), Encoded(a));
    // Only the first 16 characters are looked for, because titles are cut to 16 on the wire
    // although up to 64 are stored.
    EXPECT_NE(std::string(reinterpret_cast<const char *>(Encoded(a).data()), Encoded(a).size())
                  .find(longest.substr(0, 16)),
              std::string::npos);
  }
}

TEST(AssociateFields, MaximumLengthMustBeEvenAndAtLeastEight) {
  VDicomAssociate a;
  EXPECT_EQ(a.SetMaxLength(1, 7), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(a.SetMaxLength(1, 9), VTDIC_ERR_ARGUMENT);
  // The value is checked even when the flag says that the field is not to be sent.
  EXPECT_EQ(a.SetMaxLength(0, 3), VTDIC_ERR_ARGUMENT);
  // Three refused calls have left the default in place.
  EXPECT_EQ(a.GetMaxLength(), 16384u);
  EXPECT_EQ(a.SetMaxLength(1, 8), VTDIC_OK);
  EXPECT_EQ(a.GetMaxLength(), 8u);
}

TEST(AssociateContexts, IdentifiersStayUniqueAndLookupsMissCleanly) {
  VDicomAssociate a;
  ASSERT_EQ(a.AddPresentation(1, 0, kVerification), VTDIC_OK);
  ASSERT_EQ(a.AddPresentation(3, 0, kCtStorage), VTDIC_OK);
  EXPECT_EQ(a.AddPresentation(1, 0, kCtStorage), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(a.AddPresentation(5, 0, nullptr), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(a.AddPresentation(5, 0, std::string(65, '1').c_str()), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(a.GetPresentationCount(), 2u);
  EXPECT_EQ(a.SetPresentation(1, 1), VTDIC_ERR_ARGUMENT); // identifier of entry 0
  EXPECT_EQ(a.SetPresentation(2, 7), VTDIC_ERR_ARGUMENT); // no entry 2
  EXPECT_EQ(a.SetPresentation(1, 3), VTDIC_OK);           // its own identifier
  // Changes the identifier of entry 1 from 3 to 7. From here on 3 names no context, and that is
  // why the calls with 3 below return null or an error.
  EXPECT_EQ(a.SetPresentation(1, 7), VTDIC_OK);
  EXPECT_EQ(a.FindAbstract(kCtStorage), 7);
  // 0 is the answer for no match, both here and for a position past the last entry.
  EXPECT_EQ(a.FindAbstract(nullptr), 0);
  EXPECT_EQ(a.GetPresentation(2), 0);
  EXPECT_EQ(a.GetAbstract(3), nullptr);
  EXPECT_EQ(a.SetResult(3, 1), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(a.AddTransfer(3, kImplicit), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(a.SetRoleSelect(3, 1, 1, 1), VTDIC_ERR_ARGUMENT);
  // A null pointer with a length above 0 is refused, while the context itself does exist.
  EXPECT_EQ(a.SetExtended(7, nullptr, 4), VTDIC_ERR_ARGUMENT);

  ASSERT_EQ(a.AddTransfer(7, kExplicit), VTDIC_OK);
  ASSERT_EQ(a.AddTransfer(7, kImplicit), VTDIC_OK);
  EXPECT_EQ(a.SetTransfer(7, 2, kImplicit), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(a.GetTransfer(7, 2), nullptr);
  // Deleting the first syntax moves the second one down to index 0.
  a.DelTransfer(7, 0);
  EXPECT_STREQ(a.GetTransfer(7, 0), kImplicit);
  const char *abstract = a.GetAbstract(7);
  // Odd identifiers from 9 to 59 add 26 contexts, enough to make a growing list move its storage
  // if entries were held in it directly.
  for (uint8_t id = 9; id < 60; id += 2)
    ASSERT_EQ(a.AddPresentation(id, 0, kVerification), VTDIC_OK);
  EXPECT_STREQ(abstract, kCtStorage); // still valid after the list grew
  a.DelPresentation(7);
  // Deleting an identifier that is not there does nothing, as the count of entries and their order
  // below rely on.
  a.DelPresentation(99);
  EXPECT_EQ(a.FindAbstract(kCtStorage), 0);
  EXPECT_EQ(a.GetPresentation(0), 1);
  // The remaining entries keep their order, so 9 follows 1 once 7 has gone.
  EXPECT_EQ(a.GetPresentation(1), 9);
}

TEST(AssociateUserInfo, ItemsAreCopiedReplacedAndDeleted) {
  VDicomAssociate a;
  uint8_t data[] = {1, 2, 3};
  EXPECT_EQ(a.AddUserInfo(0x58, nullptr, 2), VTDIC_ERR_ARGUMENT);
  ASSERT_EQ(a.AddUserInfo(0x58, data, 3), VTDIC_OK);
  // Changes the caller's array after the call; the stored item must keep its own copy with 1 at
  // the front.
  data[0] = 9;
  EXPECT_EQ(a.GetDataUserInfo(0)[0], 1);
  // Replacing needs an existing entry. With one item stored, index 1 is refused and does not
  // append.
  EXPECT_EQ(a.SetUserInfo(1, 0x59, data, 3), VTDIC_ERR_ARGUMENT);
  ASSERT_EQ(a.SetUserInfo(0, 0x59, data, 2), VTDIC_OK);
  EXPECT_EQ(a.GetTypeUserInfo(0), 0x59);
  EXPECT_EQ(a.GetLengthUserInfo(0), 2);
  // The replacement took the array as it stood at that call, with the 9 already in it, and its
  // length shrank from 3 to 2.
  EXPECT_EQ(a.GetDataUserInfo(0)[0], 9);
  EXPECT_EQ(a.GetDataUserInfo(1), nullptr);
  // An index past the end is ignored, so the item is still there for the next call to delete.
  a.DelUserInfo(3);
  a.DelUserInfo(0);
  EXPECT_EQ(a.GetUserInfoCount(), 0u);
}

TEST(AssociateCopy, CopiesOwnTheirListsAndBuffers) {
  VDicomAssociate source;
  FillRichRequest(source);
  VDicomAssociate copy(source);
  // Starts as an accept, so the assignment also has to carry over whether the object is a request.
  VDicomAssociate assigned(0);
  assigned = source;
  ExpectSame(copy, source);
  ExpectSame(assigned, source);
  const Bytes before = Encoded(copy);
  const uint8_t other[] = {7, 7};
  // Each change touches a different piece of storage: an extended buffer, a user item, a syntax
  // list, the context list and a text. A copy that shared any of these with the source would
  // encode differently afterwards.
  source.SetExtended(3, other, 2);
  source.SetUserInfo(0, 0x59, other, 2);
  source.AddTransfer(1, kExplicit);
  source.DelPresentation(1);
  source.SetCalled("ELSEWHERE");
  EXPECT_EQ(Encoded(copy), before);
  EXPECT_EQ(Encoded(assigned), before);
  // An assignment that released its own lists before copying from the other side would lose
  // everything here.
  assigned = assigned;
  EXPECT_EQ(Encoded(assigned), before);
}

TEST(AssociateDefault, ProposesSopClassesWithUncompressedSyntaxesAndBothRoles) {
  // The expected numbers are counted from the UID dictionary itself, so the test follows the table
  // when entries are added.
  unsigned int classes = 0, syntaxes = 0;
  for (_DICOMUID *u = VDicomUID::GetFirst(); u; u = VDicomUID::GetNext(u)) {
    classes += u->type == VTDIC_UID_SOP_CLASS || u->type == VTDIC_UID_META_SOP_CLASS;
    syntaxes += u->type == VTDIC_UID_UNCOMPRESSED_TRANSFER_SYNTAX;
  }
  VDicomAssociate a(0);
  // Default has to replace this context and not add to it; otherwise the count and the first
  // identifier below would be wrong.
  a.AddPresentation(200, 0, kVerification);
  ASSERT_EQ(a.Default(), VTDIC_OK);
  // Default fills in the proposal but leaves the object an accept, as it was built.
  EXPECT_EQ(a.IsRequest(), 0u);
  ASSERT_EQ(a.GetPresentationCount(), std::min(classes, 128u));
  _DICOMUID *entry = VDicomUID::GetFirst();
  for (unsigned int i = 0; i < a.GetPresentationCount(); ++i, entry = VDicomUID::GetNext(entry)) {
    // Moves on to the next SOP class or meta SOP class. The walk cannot run off the end because
    // the number of contexts is at most the number of such entries.
    while (entry->type != VTDIC_UID_SOP_CLASS && entry->type != VTDIC_UID_META_SOP_CLASS)
      entry = VDicomUID::GetNext(entry);
    const uint8_t id = a.GetPresentation(i);
    // Identifiers are the odd numbers in order: entry 0 gets 1, entry 1 gets 3 and entry 10 gets
    // 21.
    EXPECT_EQ(id, 1 + 2 * i);
    EXPECT_STREQ(a.GetAbstract(id), entry->uid);
    EXPECT_EQ(a.GetTransferCount(id), syntaxes);
    EXPECT_EQ(a.IsRoleSelect(id), 1u);
    EXPECT_EQ(a.GetUserRole(id), 1);
    EXPECT_EQ(a.GetProviderRole(id), 1);
  }
  // Must be a request before it is encoded: an accept carries no abstract syntaxes and just one
  // transfer syntax per context, so the comparison after parsing would fail.
  a.SetRequest(1);
  Bytes pdu = Encoded(a);
  VDicomAssociate parsed;
  EXPECT_EQ(Parse(parsed, pdu), VTDIC_OK);
  ExpectSame(parsed, a);
}

TEST(AssociateDefault, StopsAtOneHundredAndTwentyEightContexts) {
  std::vector<_DICOMUID *> added;
  // 140 extra classes exceed the limit of 128 by themselves, whatever the dictionary holds
  // already.
  for (int i = 0; i < 140; ++i)
    added.push_back(VDicomUID::Insert(("1.2.3.999." + std::to_string(i)).c_str(), "extra",
                                      VTDIC_UID_SOP_CLASS));
  VDicomAssociate a;
  // The checks here are EXPECT and not ASSERT, so that the inserted entries are deleted even when
  // one of them fails.
  EXPECT_EQ(a.Default(), VTDIC_OK);
  EXPECT_EQ(a.GetPresentationCount(), 128u);
  // The last context has identifier 1 + 2 * 127 = 255, the highest odd number that fits in a byte.
  EXPECT_EQ(a.GetPresentation(127), 255);
  // The dictionary is shared by the whole process, so entries left behind would change what later
  // tests see.
  for (_DICOMUID *entry : added)
    VDicomUID::Delete(entry);
}

TEST(AssociateImage, RichRequestAndAcceptComeBackEqual) {
  VDicomAssociate request;
  FillRichRequest(request);
  // Starts as an accept, so that parsing has to set the kind from the PDU.
  VDicomAssociate parsed(0);
  ASSERT_EQ(Parse(parsed, Encoded(request)), VTDIC_OK);
  ExpectSame(parsed, request);

  // The accept keeps only the accepted syntax on the wire; its roles and extended data find
  // their contexts through the request's abstract syntaxes.
  VDicomAssociate accept(0);
  accept.SetCalled("STORESCP");
  accept.SetCalling("VTDIC");
  accept.SetMaxLength(1, 65536);
  accept.AddPresentation(1, 0, kVerification);
  accept.AddTransfer(1, kImplicit);
  // The second argument is the result of the negotiation. The value 4 travels with the context and
  // is read back below.
  accept.AddPresentation(3, 4, kCtStorage);
  accept.AddTransfer(3, kExplicit);
  // Held in the object but not sent: an accept names a single syntax per context, the first one,
  // so one syntax comes back.
  accept.AddTransfer(3, kImplicit);
  accept.SetRoleSelect(3, 1, 1, 0);
  const Bytes pdu = Encoded(accept);
  EXPECT_EQ(pdu[0], 2);
  VDicomAssociate received(1);
  // Role items name an abstract syntax and not an identifier. The accept has no abstract syntaxes
  // of its own, so the request is needed to get from the CT storage UID to context 3.
  ASSERT_EQ(Parse(received, pdu, &request), VTDIC_OK);
  EXPECT_EQ(received.IsRequest(), 0u);
  EXPECT_EQ(received.GetTransferCount(3), 1u);
  EXPECT_STREQ(received.GetTransfer(3, 0), kExplicit);
  EXPECT_EQ(received.GetResult(3), 4);
  EXPECT_STREQ(received.GetAbstract(3), ""); // an accept carries no abstract syntax
  EXPECT_EQ(received.IsRoleSelect(3), 1u);
  EXPECT_EQ(received.GetUserRole(3), 1);
  EXPECT_EQ(received.GetMaxLength(), 65536u);
}

TEST(AssociateImage, TitlesArePaddedToSixteenAndTrimmedBack) {
  VDicomAssociate a;
  a.SetCalled("ABCDEFGHIJKLMNOP");
  a.SetCalling("SHORT");
  const Bytes pdu = Encoded(a);
  // The called title fills bytes 10 to 25 and the calling title bytes 26 to 41. Both are fixed
  // fields without a terminator.
  EXPECT_EQ(std::string(pdu.begin() + 10, pdu.begin() + 26), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(std::string(pdu.begin() + 26, pdu.begin() + 42), "SHORT           ");
  ASSERT_EQ(a.SetCalled("ABCDEFGHIJKLMNOPQ"), VTDIC_OK); // stored whole, cut on the wire
  const Bytes cut = Encoded(a);
  EXPECT_EQ(std::string(cut.begin() + 10, cut.begin() + 26), "ABCDEFGHIJKLMNOP");

  VDicomAssociate parsed;
  // Spaces are removed from both ends, and a title made of spaces alone becomes the empty string.
  ASSERT_EQ(Parse(parsed, AssociatePdu(1, {}, "  LEADING ", "       ")), VTDIC_OK);
  EXPECT_STREQ(parsed.GetCalled(), "LEADING");
  EXPECT_STREQ(parsed.GetCalling(), "");
  EXPECT_EQ(parsed.GetPresentationCount(), 0u);
  EXPECT_EQ(parsed.IsMaxLength(), 0u); // nothing in the PDU announced one
}

TEST(AssociateImage, ReceivedFieldsAreTrimmedCutAndSkipped) {
  // One PDU with several harmless irregularities: a UID ending in a space, another ending in a
  // null byte, a sub-item of unknown type, a transfer syntax of 70 characters and a version name
  // longer than 16. They are tidied up or skipped and the PDU is accepted.
  const Bytes pdu = AssociatePdu(
      1, Cat({Item(0x10, Text("1.2.840.10008.3.1.1.1 ")),
              Item(0x20, Cat({{1, 0, 0, 0},
                              Item(0x30, Cat({Text(kVerification), {0}})),
                              Item(0x77, Text("unknown sub-item")),
                              Item(0x40, Text(std::string(70, '4')))})),
              Item(0x50, Cat({Item(0x55, Text("TWENTY_CHARACTERS_X")),
                              Item(0x54, Cat({U16(9), Text("1.2.3.4.5"), {1, 1}}))}))}));
  VDicomAssociate a;
  ASSERT_EQ(Parse(a, pdu), VTDIC_OK);
  EXPECT_STREQ(a.GetApplication(), "1.2.840.10008.3.1.1.1");
  EXPECT_STREQ(a.GetAbstract(1), kVerification);
  EXPECT_EQ(a.GetTransfer(1, 0), std::string(64, '4'));
  // Cut after 16 characters, the longest version name the object stores.
  EXPECT_STREQ(a.GetImplementVersion(), "TWENTY_CHARACTER");
  // The role item is well formed but names 1.2.3.4.5, which no context proposes. It is dropped
  // without making the PDU fail.
  EXPECT_EQ(a.IsRoleSelect(1), 0u); // its abstract syntax is not one of the contexts
}

TEST(AssociateImage, ItemsPastSixtyFiveThousandBytesAreRefused) {
  VDicomAssociate extended;
  extended.AddPresentation(1, 0, kVerification);
  // Item lengths are 16-bit, so 65535 is the most an item can state. These 65534 bytes fit by
  // themselves but not with the 2-byte UID length and the 17-character UID in front: 65534 + 2 +
  // 17 = 65553.
  const std::vector<uint8_t> big(65534, 0x5A);
  ASSERT_EQ(extended.SetExtended(1, big.data(), uint32_t(big.size())), VTDIC_OK);
  VDicomAssociate syntaxes;
  syntaxes.AddPresentation(1, 0, kVerification);
  // Each syntax takes 4 + 60 bytes, so 1100 of them need 70400 bytes inside a single context item.
  for (int i = 0; i < 1100; ++i)
    syntaxes.AddTransfer(1, std::string(60, '1').c_str());
  VDicomAssociate userInfo;
  userInfo.AddUserInfo(0x58, big.data(), 40000);
  // Either item would fit alone. It is the enclosing user information item, with 2 * 40004 = 80008
  // bytes, that becomes too long.
  userInfo.AddUserInfo(0x58, big.data(), 40000);
  for (VDicomAssociate *a : {&extended, &syntaxes, &userInfo}) {
    uint32_t length = 0;
    // The null buffer asks for the size only, so the refusal comes in the measuring pass, before a
    // caller has allocated anything.
    EXPECT_EQ(VDicomAssociateWire::GetBinary(*a, nullptr, &length), VTDIC_ERR_ARGUMENT);
  }
  // Just below the limit still goes out whole.
  VDicomAssociate fits;
  // Turns the maximum length item off, so the user information holds just the one item: 4 + 65531
  // = 65535 bytes, the largest length the field can state.
  fits.SetMaxLength(0, 16384);
  fits.AddUserInfo(0x58, big.data(), 65531);
  Bytes pdu = Encoded(fits);
  VDicomAssociate back;
  ASSERT_EQ(Parse(back, pdu), VTDIC_OK);
  EXPECT_EQ(back.GetLengthUserInfo(0), 65531);
}

TEST(AssociateImage, SecondPassNeedsTheMeasuredSize) {
  VDicomAssociate a;
  uint32_t length = 0;
  // Encoding takes two passes: with a null buffer the call reports the size, and with a buffer the
  // length must say how much room there is. One byte too few is refused, and so is a missing
  // length.
  ASSERT_EQ(VDicomAssociateWire::GetBinary(a, nullptr, &length), VTDIC_OK);
  Bytes buffer(length);
  uint32_t shorter = length - 1;
  EXPECT_EQ(VDicomAssociateWire::GetBinary(a, buffer.data(), &shorter), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(VDicomAssociateWire::GetBinary(a, buffer.data(), nullptr), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(VDicomAssociateWire::SetBinary(a, nullptr, 74, nullptr), VTDIC_ERR_ARGUMENT);
}

// A malformed PDU and the result code it must give. The name is used for more than the trace: the
// loop below also reads it to decide whether to pass a reference.
struct HostileCase {
  const char *name;
  Bytes pdu;
  int expected;
};

// Wraps sub-items in a proposed context with identifier 1. The three zero bytes complete the fixed
// part that comes before them.
Bytes Context(const Bytes &subItems) { return Item(0x20, Cat({{1, 0, 0, 0}, subItems})); }
Bytes UserInfo(const Bytes &subItems) { return Item(0x50, subItems); }
Bytes ProposedVerification() {
  return Context(Cat({Item(0x30, Text(kVerification)), Item(0x40, Text(kImplicit))}));
}

TEST(AssociateImage, HostilePdusAreRefusedWithoutReadingOutside) {
  // Three kinds of refusal appear: 18 when lengths do not fit the data or a limit, 17 for an item
  // type that does not belong there, and 9 for content that contradicts itself, such as the same
  // identifier twice. Most claims miss by little: a fixed part of 73 bytes where 74 are needed, or
  // a sub-item that states 5 bytes and has 4.
  const HostileCase cases[] = {
      {"shorter than the fixed part", Bytes(73, 0), 18},
      {"item header cut", AssociatePdu(1, {0x10, 0, 0}), 18},
      {"item past the end", AssociatePdu(1, ItemClaiming(0x10, 22, Text(kImplicit))), 18},
      {"application context of 65", AssociatePdu(1, Item(0x10, Text(std::string(65, '1')))), 18},
      {"unknown item type", AssociatePdu(1, Item(0x60, {})), 17},
      {"context of 3 bytes", AssociatePdu(1, Item(0x20, {1, 0, 0})), 18},
      {"context of 0 bytes", AssociatePdu(1, Item(0x20, {})), 18},
      {"repeated identifier",
       AssociatePdu(1, Cat({ProposedVerification(), ProposedVerification()})), 9},
      {"UID longer than its sub-item",
       AssociatePdu(1, Context(ItemClaiming(0x30, 40, Text(kVerification)))), 18},
      {"sub-item header cut", AssociatePdu(1, Context({0x40, 0})), 18},
      {"maximum length of 3", AssociatePdu(1, UserInfo(Item(0x51, {0, 0, 64}))), 18},
      {"asynchronous window of 3", AssociatePdu(1, UserInfo(Item(0x53, {0, 1, 0}))), 18},
      {"class UID of 65", AssociatePdu(1, UserInfo(Item(0x52, Text(std::string(65, '2'))))), 18},
      {"version name of 65", AssociatePdu(1, UserInfo(Item(0x55, Text(std::string(65, 'V'))))), 18},
      {"role item of 1", AssociatePdu(1, UserInfo(Item(0x54, {0}))), 18},
      {"role UID longer than the item",
       AssociatePdu(1, Cat({ProposedVerification(),
                            UserInfo(Item(0x54, Cat({U16(40), Text(kVerification), {1, 1}})))})),
       18},
      {"role UID of 65", AssociatePdu(1, UserInfo(Item(0x54, Cat({U16(65), Bytes(67, '1')})))), 18},
      {"role without its two role bytes",
       AssociatePdu(1, Cat({ProposedVerification(),
                            UserInfo(Item(0x54, Cat({U16(17), Text(kVerification), {1}})))})),
       18},
      {"extended UID longer than the item",
       AssociatePdu(1, Cat({ProposedVerification(),
                            UserInfo(Item(0x56, Cat({U16(18), Text(kVerification)})))})),
       18},
      {"extended item of 1", AssociatePdu(1, UserInfo(Item(0x56, {0}))), 18},
      {"sub-item past the user information",
       AssociatePdu(1, UserInfo(ItemClaiming(0x58, 5, {1, 2, 3, 4}))), 18},
      {"role for a context the object lacks",
       AssociatePdu(2, UserInfo(Item(0x54, Cat({U16(17), Text(kVerification), {1, 1}})))), 9},
  };
  VDicomAssociate reference;
  reference.AddPresentation(1, 0, kVerification);
  for (const HostileCase &c : cases) {
    SCOPED_TRACE(c.name);
    VDicomAssociate a;
    // The exact bytes on the heap, so that any read past them is caught by the sanitizer.
    std::vector<uint8_t> exact(c.pdu);
    // Selects the case by a word in its name. A new name without that word would run it with no
    // reference, and the role item would then not be looked up in the request.
    const bool referenced = std::string(c.name).find("lacks") != std::string::npos;
    EXPECT_EQ(VDicomAssociateWire::SetBinary(a, exact.data(), uint32_t(exact.size()),
                                             referenced ? &reference : nullptr),
              c.expected);
  }
}

// Walks the items and sub-items of an encoded PDU and records where each length field is.
void LengthFields(const Bytes &pdu, size_t begin, size_t end, bool nested,
                  std::vector<size_t> &fields) {
  // Follows the stated lengths without checking them against the end, so it may only be given a
  // PDU that is known to be well formed. Lengths are big-endian and count the bytes after the
  // 4-byte item header.
  for (size_t at = begin; at + 4 <= end;) {
    const size_t length = size_t(pdu[at + 2]) << 8 | pdu[at + 3];
    fields.push_back(at + 2);
    const uint8_t type = pdu[at];
    // A context has 4 fixed bytes after its header, so its sub-items start 8 bytes in. User
    // information has none, so its sub-items start after 4. Passing false for nested stops the
    // descent at one level, since sub-item contents are not items.
    if (nested && (type == 0x20 || type == 0x21))
      LengthFields(pdu, at + 8, at + 4 + length, false, fields);
    if (nested && type == 0x50)
      LengthFields(pdu, at + 4, at + 4 + length, false, fields);
    at += 4 + length;
  }
}

TEST(AssociateImage, EveryLengthOffByOneOrExtremeIsRefused) {
  VDicomAssociate rich;
  FillRichRequest(rich);
  const Bytes pdu = Encoded(rich);
  std::vector<size_t> fields;
  LengthFields(pdu, 74, pdu.size(), true, fields);
  // 1 for the application context, 3 for context 1 with its abstract and one transfer syntax, 4
  // for context 3 with two syntaxes, and 9 for the user information with its eight sub-items.
  // Adding a field to the rich request changes this number.
  ASSERT_EQ(fields.size(), 17u);
  for (size_t field : fields) {
    // Both values are far more than the bytes left in this PDU, so each of them claims data past
    // the end, whichever field it is put in.
    for (uint16_t claim : {uint16_t(0xFFFF), uint16_t(0x8000)}) {
      Bytes bad = pdu;
      bad[field] = uint8_t(claim >> 8);
      bad[field + 1] = uint8_t(claim);
      VDicomAssociate a;
      EXPECT_EQ(Parse(a, bad), 18) << "length field at " << field;
    }
    // One byte short or long: the items after it no longer line up. The one exception: the
    // application context one byte short leaves its last character ('1') to start the next
    // top-level item, a type the PDU cannot hold.
    for (int delta : {-1, 1}) {
      Bytes bad = pdu;
      // The cast wraps on purpose for the empty user item: 0 - 1 becomes 65535, which is refused
      // as running past the end.
      const uint16_t length = uint16_t((bad[field] << 8 | bad[field + 1]) + delta);
      bad[field] = uint8_t(length >> 8);
      bad[field + 1] = uint8_t(length);
      VDicomAssociate a;
      const bool leftoverItem = field == fields.front() && delta < 0;
      EXPECT_EQ(Parse(a, bad), leftoverItem ? 17 : 18) << "field at " << field << ", " << delta;
    }
  }
  // Every truncation of the PDU is refused, except those that end between two items.
  std::vector<size_t> itemEnds{74};
  // Steps over top-level items only. A cut between two sub-items leaves the enclosing item too
  // short for its stated length and must be refused.
  for (size_t at = 74; at < pdu.size(); at += 4 + (size_t(pdu[at + 2]) << 8 | pdu[at + 3]))
    itemEnds.push_back(at + 4 + (size_t(pdu[at + 2]) << 8 | pdu[at + 3]));
  for (size_t size = 1; size < pdu.size(); ++size) {
    // The shortened copy has its own allocation, so a read past the cut leaves the vector's data
    // and does not quietly find the rest of the PDU.
    std::vector<uint8_t> cut(pdu.begin(), pdu.begin() + size);
    VDicomAssociate a;
    const int result = VDicomAssociateWire::SetBinary(a, cut.data(), uint32_t(size), nullptr);
    const bool whole = std::find(itemEnds.begin(), itemEnds.end(), size) != itemEnds.end();
    // A cut at an item end gives 0 although the header still states the full length, so the parser
    // goes by the size it is given and not by the PDU's own length field.
    EXPECT_EQ(result, whole ? 0 : 18) << "cut at " << size;
  }
}

} // namespace
