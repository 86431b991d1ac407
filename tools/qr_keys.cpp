/*
 * Holds the fixed tables behind queries (keys, level names and SOP classes) and the lookups over
 * them. The tables are indexed by the values of QrLevel, QrModel and QrService, so their order
 * must follow those enums. A key can be found by tag or by name, and both ways lead to the same
 * entries, whose addresses stay valid for the whole run.
 */
#include "qr_keys.h"

#include <cstdlib>
#include <string>

namespace {

// The order here is also that of the index's columns and of QrRow::values, so a change to this
// table calls for a new kLayoutVersion.
constexpr QrKey kKeys[] = {
    {0x00100010, "PatientName", "PN", QrLevel::kPatient},
    {0x00100020, "PatientID", "LO", QrLevel::kPatient},
    {0x00100030, "PatientBirthDate", "DA", QrLevel::kPatient},
    {0x00100040, "PatientSex", "CS", QrLevel::kPatient},
    {0x0020000D, "StudyInstanceUID", "UI", QrLevel::kStudy},
    {0x00080020, "StudyDate", "DA", QrLevel::kStudy},
    {0x00080030, "StudyTime", "TM", QrLevel::kStudy},
    {0x00080050, "AccessionNumber", "SH", QrLevel::kStudy},
    {0x00200010, "StudyID", "SH", QrLevel::kStudy},
    {0x00081030, "StudyDescription", "LO", QrLevel::kStudy},
    {0x00080090, "ReferringPhysicianName", "PN", QrLevel::kStudy},
    {0x0020000E, "SeriesInstanceUID", "UI", QrLevel::kSeries},
    {0x00080060, "Modality", "CS", QrLevel::kSeries},
    {0x00200011, "SeriesNumber", "IS", QrLevel::kSeries},
    {0x0008103E, "SeriesDescription", "LO", QrLevel::kSeries},
    {0x00080018, "SOPInstanceUID", "UI", QrLevel::kImage},
    {0x00080016, "SOPClassUID", "UI", QrLevel::kImage},
    {0x00200013, "InstanceNumber", "IS", QrLevel::kImage},
    {0x0008002A, "AcquisitionDateTime", "DT", QrLevel::kImage},
};

constexpr const char *kLevelNames[] = {"PATIENT", "STUDY", "SERIES", "IMAGE"};

// Rows follow QrModel and columns QrService: find, move, get.
constexpr const char *kClasses[2][3] = {
    {"1.2.840.10008.5.1.4.1.2.1.1", "1.2.840.10008.5.1.4.1.2.1.2", "1.2.840.10008.5.1.4.1.2.1.3"},
    {"1.2.840.10008.5.1.4.1.2.2.1", "1.2.840.10008.5.1.4.1.2.2.2", "1.2.840.10008.5.1.4.1.2.2.3"},
};

} // namespace

bool ParseTagText(std::string_view name, uint32_t *tag) {
  // "(0010,0020)" has 11 characters, and the 9 inside the brackets are the plain form.
  if (name.size() == 11 && name.front() == '(' && name.back() == ')')
    name = name.substr(1, 9);
  if (name.size() != 9 || name[4] != ',')
    return false;
  const std::string digits = std::string(name.substr(0, 4)) + std::string(name.substr(5));
  char *end = nullptr;
  const unsigned long long value = std::strtoull(digits.c_str(), &end, 16);
  // strtoull alone would accept a sign, leading spaces or "0x", so each character is also checked
  // to be a hexadecimal digit.
  if (*end || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return false;
  *tag = static_cast<uint32_t>(value);
  return true;
}

std::span<const QrKey> AllQrKeys() { return kKeys; }

const QrKey *FindQrKey(uint32_t tag) {
  for (const QrKey &key : kKeys)
    if (key.tag == tag)
      return &key;
  return nullptr;
}

const QrKey *FindQrKey(std::string_view name) {
  uint32_t tag = 0;
  // Text in the form of a tag is settled by the tag alone; an unknown one gives null.
  if (ParseTagText(name, &tag))
    return FindQrKey(tag);
  for (const QrKey &key : kKeys)
    if (name == key.keyword)
      return &key;
  return nullptr;
}

const QrKey &UniqueQrKey(QrLevel level) {
  static const uint32_t kUnique[] = {0x00100020, 0x0020000D, 0x0020000E, 0x00080018};
  // The dereference relies on each of these four tags being in kKeys.
  return *FindQrKey(kUnique[static_cast<int>(level)]);
}

const char *LevelName(QrLevel level) { return kLevelNames[static_cast<int>(level)]; }

bool ParseLevel(std::string_view name, QrModel model, QrLevel *level) {
  // Trailing spaces are dropped because DICOM pads values to an even length: "STUDY " is STUDY.
  while (!name.empty() && name.back() == ' ')
    name.remove_suffix(1);
  for (int i = 0; i < 4; ++i)
    if (name == kLevelNames[i]) {
      *level = static_cast<QrLevel>(i);
      // PATIENT is no level of the study root model, though *level has been set by then.
      return !(model == QrModel::kStudyRoot && *level == QrLevel::kPatient);
    }
  return false;
}

bool ParseQrClass(std::string_view uid, QrModel *model, QrService *service) {
  for (int m = 0; m < 2; ++m)
    for (int s = 0; s < 3; ++s)
      if (uid == kClasses[m][s]) {
        *model = static_cast<QrModel>(m);
        *service = static_cast<QrService>(s);
        // The outputs are written only on a match; for any other class they keep their old values.
        return true;
      }
  return false;
}

const char *QrClass(QrModel model, QrService service) {
  return kClasses[static_cast<int>(model)][static_cast<int>(service)];
}
