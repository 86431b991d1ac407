// The query and retrieve services of vtdic serve: C-FIND, C-GET and C-MOVE answered from the
// folder's index, one operation at a time per association, advanced step by step from the
// server's loop so that a C-CANCEL or a sub-operation's response is seen while it runs.
#ifndef VTDIC_TOOLS_QR_SERVICE_H
#define VTDIC_TOOLS_QR_SERVICE_H

#include <vtdic.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qr_index.h"

// A C-MOVE destination: only the AE titles given with --peer are sent to.
struct QrPeer {
  std::string title, host;
  uint16_t port = 0;
};

struct QrSettings {
  QrIndex index;
  std::vector<QrPeer> peers;
  std::string ownTitle = "VTDIC";
  unsigned int timeoutSeconds = 30; // each wait for a move destination
};

constexpr const char *kQrServeHelp =
    "It also answers C-FIND, C-GET and C-MOVE in the patient root and study root models\n"
    "from an index of every file below FOLDER (FOLDER/.vtdic-index.sqlite, brought up to\n"
    "date at start and with every file received). C-MOVE sends only to the AE titles given\n"
    "with --peer; a C-CANCEL stops a running operation.\n";
constexpr const char *kQrServeOptionsHelp =
    "  --peer AE=HOST:PORT  a C-MOVE destination (repeatable)\n";

// True for the C-FIND, C-GET and C-MOVE classes of the two models.
bool IsQrClass(const char *uid);
// Reads "AE=HOST:PORT"; false when it is not that.
bool ParsePeer(const char *text, QrPeer *peer);
// Brings the index of the folder up to date, with progress on standard error; false with the
// reason reported.
bool OpenIndex(const char *command, const std::string &folder, QrSettings &settings);
// Saves a received instance under a hidden temporary name beside path (made unique with
// sequence), ready for the index to publish it under path. 0 or the save's result.
uint16_t SaveArrival(VDicomDS &data, const std::string &path, unsigned int sequence,
                     QrArrival *arrival);

class QrOperation;

// The query and retrieve side of one association.
class QrSession {
public:
  QrSession(VDicomNet &association, QrSettings &settings);
  ~QrSession();
  QrSession(const QrSession &) = delete;
  QrSession &operator=(const QrSession &) = delete;

  void Find(uint8_t context, uint16_t messageId, const char *affectedClass, VDicomDS *identifier);
  void Get(uint8_t context, uint16_t messageId, const char *affectedClass, VDicomDS *identifier);
  void Move(uint8_t context, uint16_t messageId, const char *affectedClass, const char *destination,
            VDicomDS *identifier);
  void Cancel(uint16_t respondedTo);
  // The response to a C-GET sub-operation on this association.
  void StoreAnswered(uint16_t status);
  // Advances the running operation. True while one runs.
  bool Step();

private:
  void Start(std::unique_ptr<QrOperation> operation);

  VDicomNet &m_association;
  QrSettings &m_settings;
  std::unique_ptr<QrOperation> m_running;
  std::vector<std::unique_ptr<QrOperation>> m_lingering; // finished, still closing
};

#endif
