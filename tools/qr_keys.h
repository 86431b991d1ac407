// The attributes the query and retrieve service knows: each with its level, VR and the index
// column that holds it, and the information models with their levels.
#ifndef VTDIC_TOOLS_QR_KEYS_H
#define VTDIC_TOOLS_QR_KEYS_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class QrLevel { kPatient, kStudy, kSeries, kImage };
enum class QrModel { kPatientRoot, kStudyRoot };

struct QrKey {
  uint32_t tag;
  const char *keyword; // also the index column's name
  const char *vr;
  QrLevel level;
};

constexpr uint32_t kTagCharacterSet = 0x00080005;
constexpr uint32_t kTagQueryLevel = 0x00080052;
constexpr uint32_t kTagRetrieveTitle = 0x00080054;   // returned, never matched
constexpr uint32_t kTagFailedInstances = 0x00080058; // Failed SOP Instance UID List

std::span<const QrKey> AllQrKeys();
// A tag written gggg,eeee or (gggg,eeee) in hexadecimal.
bool ParseTagText(std::string_view text, uint32_t *tag);
// The key of a tag, or null for one the index does not hold.
const QrKey *FindQrKey(uint32_t tag);
// The key named by its keyword (PatientName), or by its tag as gggg,eeee or (gggg,eeee).
const QrKey *FindQrKey(std::string_view name);
// The key that tells one entity of the level from another (PatientID, StudyInstanceUID ...).
const QrKey &UniqueQrKey(QrLevel level);

// "PATIENT", "STUDY", "SERIES", "IMAGE".
const char *LevelName(QrLevel level);
// False for a name that is no level of the model.
bool ParseLevel(std::string_view name, QrModel model, QrLevel *level);

// The model and service of a query/retrieve SOP class; false for any other class.
enum class QrService { kFind, kMove, kGet };
bool ParseQrClass(std::string_view uid, QrModel *model, QrService *service);
const char *QrClass(QrModel model, QrService service);

#endif
