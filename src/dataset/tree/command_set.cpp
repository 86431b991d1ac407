// VDicomDS: DIMSE command sets.
#include <vtdic/dataset.h>

#include "dataset/iod/no_class.h"
#include "dataset/tree/codes.h"

using namespace vtdic;

namespace {

// One element that InitCS inserts for a command, with the VR it is given in the tree.
struct CommandElement {
  uint16_t element; // group 0000
  uint16_t vr;
};

// Ties a command to its element list. The field holds the complete 16-bit command, response bit
// included, so a request and its response are separate rows.
struct CommandRow {
  uint16_t commandField;
  const CommandElement *elements;
  uint32_t count;
};

// Turns a request into its response: 0x0020 becomes 0x8020.
constexpr uint16_t kResponseBit = 0x8000;
// DIMSE command sets are always encoded as implicit VR little endian and have no file header,
// whatever the transfer syntax of the data set that follows.
constexpr uint16_t kCommandSetFlags = VTDIC_DS_RAW | VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_IMPLICIT_VR;

// Each list is in ascending tag order and contains 0x0100, which InitCS looks up afterwards to
// store the command. Responses carry 0x0120, the ID of the message they answer, and the status
// 0x0900, where requests other than cancel carry their own ID in 0x0110. The group length 0x0000
// is in none of the lists.
constexpr CommandElement kStoreRequest[] = {{0x0002, kVrUI}, {0x0100, kVrUS}, {0x0110, kVrUS},
                                            {0x0700, kVrUS}, {0x0800, kVrUS}, {0x1000, kVrUI},
                                            {0x1030, kVrAE}, {0x1031, kVrUS}};
constexpr CommandElement kStoreResponse[] = {{0x0002, kVrUI}, {0x0100, kVrUS}, {0x0120, kVrUS},
                                             {0x0800, kVrUS}, {0x0900, kVrUS}, {0x1000, kVrUI}};
// Serves C-FIND and C-GET, whose requests have the same elements.
constexpr CommandElement kFindRequest[] = {
    {0x0002, kVrUI}, {0x0100, kVrUS}, {0x0110, kVrUS}, {0x0700, kVrUS}, {0x0800, kVrUS}};
constexpr CommandElement kFindResponse[] = {
    {0x0002, kVrUI}, {0x0100, kVrUS}, {0x0120, kVrUS}, {0x0800, kVrUS}, {0x0900, kVrUS}};
// Serves C-GET and C-MOVE; 0x1020 to 0x1023 are the counts of remaining, completed, failed and
// warning sub-operations.
constexpr CommandElement kGetResponse[] = {{0x0002, kVrUI}, {0x0100, kVrUS}, {0x0120, kVrUS},
                                           {0x0800, kVrUS}, {0x0900, kVrUS}, {0x1020, kVrUS},
                                           {0x1021, kVrUS}, {0x1022, kVrUS}, {0x1023, kVrUS}};
constexpr CommandElement kMoveRequest[] = {{0x0002, kVrUI}, {0x0100, kVrUS}, {0x0110, kVrUS},
                                           {0x0600, kVrAE}, {0x0700, kVrUS}, {0x0800, kVrUS}};
// Cancel names the message to stop in 0x0120, as a response would, and has no ID of its own.
constexpr CommandElement kCancelRequest[] = {{0x0100, kVrUS}, {0x0120, kVrUS}, {0x0800, kVrUS}};
constexpr CommandElement kEchoRequest[] = {
    {0x0002, kVrUI}, {0x0100, kVrUS}, {0x0110, kVrUS}, {0x0800, kVrUS}};
constexpr CommandElement kEchoResponse[] = {
    {0x0002, kVrUI}, {0x0100, kVrUS}, {0x0120, kVrUS}, {0x0800, kVrUS}, {0x0900, kVrUS}};
constexpr CommandElement kEventReportRequest[] = {{0x0002, kVrUI}, {0x0100, kVrUS},
                                                  {0x0110, kVrUS}, {0x0800, kVrUS},
                                                  {0x1000, kVrUI}, {0x1002, kVrUS}};
constexpr CommandElement kEventReportResponse[] = {
    {0x0002, kVrUI}, {0x0100, kVrUS}, {0x0120, kVrUS}, {0x0800, kVrUS},
    {0x0900, kVrUS}, {0x1000, kVrUI}, {0x1002, kVrUS}};
// For N-GET, not C-GET. Like the set and action requests it names its target by the requested
// class and instance, 0x0003 and 0x1001, while event report and create use the affected ones,
// 0x0002 and 0x1000.
constexpr CommandElement kGetRequestN[] = {{0x0003, kVrUI}, {0x0100, kVrUS}, {0x0110, kVrUS},
                                           {0x0800, kVrUS}, {0x1001, kVrUI}, {0x1005, kVrAT}};
// Shared by the responses of N-GET, N-SET, N-CREATE and N-DELETE.
constexpr CommandElement kNormalizedResponse[] = {{0x0002, kVrUI}, {0x0100, kVrUS},
                                                  {0x0120, kVrUS}, {0x0800, kVrUS},
                                                  {0x0900, kVrUS}, {0x1000, kVrUI}};
// Serves N-SET and N-DELETE.
constexpr CommandElement kSetRequest[] = {
    {0x0003, kVrUI}, {0x0100, kVrUS}, {0x0110, kVrUS}, {0x0800, kVrUS}, {0x1001, kVrUI}};
constexpr CommandElement kActionRequest[] = {{0x0003, kVrUI}, {0x0100, kVrUS}, {0x0110, kVrUS},
                                             {0x0800, kVrUS}, {0x1001, kVrUI}, {0x1008, kVrUS}};
constexpr CommandElement kActionResponse[] = {{0x0002, kVrUI}, {0x0100, kVrUS}, {0x0120, kVrUS},
                                              {0x0800, kVrUS}, {0x0900, kVrUS}, {0x1000, kVrUI},
                                              {0x1008, kVrUS}};
constexpr CommandElement kCreateRequest[] = {
    {0x0002, kVrUI}, {0x0100, kVrUS}, {0x0110, kVrUS}, {0x0800, kVrUS}, {0x1000, kVrUI}};

// The count is deduced from the array, so a list can grow without a number to keep in step.
template <uint32_t N>
constexpr CommandRow Row(uint16_t field, const CommandElement (&elements)[N]) {
  return CommandRow{field, elements, N};
}

// Every request here has a response row except cancel, 0x0FFF.
constexpr CommandRow kCommands[] = {
    Row(0x0001, kStoreRequest),        Row(0x8001, kStoreResponse),
    Row(0x0020, kFindRequest),         Row(0x8020, kFindResponse),
    Row(0x0010, kFindRequest),         Row(0x8010, kGetResponse),
    Row(0x0021, kMoveRequest),         Row(0x8021, kGetResponse),
    Row(0x0FFF, kCancelRequest),       Row(0x0030, kEchoRequest),
    Row(0x8030, kEchoResponse),        Row(0x0100, kEventReportRequest),
    Row(0x8100, kEventReportResponse), Row(0x0110, kGetRequestN),
    Row(0x8110, kNormalizedResponse),  Row(0x0120, kSetRequest),
    Row(0x8120, kNormalizedResponse),  Row(0x0130, kActionRequest),
    Row(0x8130, kActionResponse),      Row(0x0140, kCreateRequest),
    Row(0x8140, kNormalizedResponse),  Row(0x0150, kSetRequest),
    Row(0x8150, kNormalizedResponse)};

} // namespace

// Empties the data set and fills it with the elements of one command. Only the command field gets
// a value; the caller sets the others. A command without a row, such as cancel with request 0,
// gets no elements from the table.
void VDicomDS::InitCS(uint16_t commandField, unsigned int request) {
  InitDS(kNoClass, kCommandSetFlags);
  // This must come before the search, since the rows hold the field with its response bit.
  if (!request)
    commandField |= kResponseBit;
  for (const CommandRow &row : kCommands) {
    if (row.commandField != commandField)
      continue;
    for (uint32_t i = 0; i < row.count; ++i)
      InsertElement(nullptr, 0, VTDIC_TAG(0x0000, row.elements[i].element), row.elements[i].vr, 0,
                    0);
    // The value written is the adjusted field, so a response is stored with its high bit set.
    SetBinaryValue(FindFirstElement(nullptr, kTagCommandField, 1), &commandField,
                   sizeof commandField);
    return;
  }
}

// Splits the stored field into the command and its direction: 0x8020 gives 0x0020 and request 0. A
// missing, short or unreadable field counts as 0, which reports command 0 as a request. Either
// pointer may be null.
void VDicomDS::GetInfoCS(uint16_t *commandField, unsigned int *request) {
  uint16_t field = 0;
  if (_DICOMELEMENT *element = FindFirstElement(nullptr, kTagCommandField, 1))
    if (element->length < sizeof field || !GetFileBinaryValue(element, &field, 0, sizeof field))
      field = 0;
  if (commandField)
    *commandField = static_cast<uint16_t>(field & ~kResponseBit);
  if (request)
    *request = (field & kResponseBit) ? 0 : 1;
}
