// Query identifiers as data sets: the keys a request asks for, read in their decoded form,
// and the identifier of a match built from the index's values.
#ifndef VTDIC_TOOLS_QR_IDENTIFIER_H
#define VTDIC_TOOLS_QR_IDENTIFIER_H

#include <vtdic.h>

#include <string>
#include <vector>

#include "qr_keys.h"

// A key of a request: matched against its value (universal when empty) and returned.
struct QrCondition {
  const QrKey *key;
  std::string value; // UTF-8
};

struct QrRequest {
  QrLevel level = QrLevel::kStudy;
  std::vector<QrCondition> keys;
  bool retrieveTitle = false; // the Retrieve AE Title is asked for
};

// Status of C-FIND, C-GET and C-MOVE failures: the identifier does not fit the SOP class.
constexpr uint16_t kStatusIdentifierMismatch = 0xA900;

// The value of a key in a data set as UTF-8 without padding (empty when absent).
std::string KeyValue(VDicomDS &set, const QrKey &key);
// Reads a request's identifier. False, with the reason in *why, for a missing or unknown level,
// a key the index does not hold or a key below the level.
bool ReadIdentifier(VDicomDS &identifier, QrModel model, QrRequest *request, std::string *why);
// An identifier with the level, the keys asked for holding values (in the request's order)
// and, when a value is not ASCII, the character set ISO_IR 192.
void WriteIdentifier(VDicomDS &out, QrLevel level, const std::vector<QrCondition> &keys,
                     const std::vector<std::string> &values);

#endif
