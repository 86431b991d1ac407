// The index of a folder of DICOM files that vtdic serve answers queries from: one SQLite row
// per file with the attributes of every query key, kept in the folder itself. It is brought
// up to date with the folder when opened, and each file the server receives enters it in the
// transaction that makes the file visible.
#ifndef VTDIC_TOOLS_QR_INDEX_H
#define VTDIC_TOOLS_QR_INDEX_H

#include <vtdic.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qr_identifier.h"

struct sqlite3;
struct sqlite3_stmt;

// The index file's name inside the folder.
constexpr const char *kIndexFileName = ".vtdic-index.sqlite";

// A file a retrieve sends.
struct QrFile {
  std::string path; // absolute, or relative to the working folder as the folder was given
  std::string sopClass, sopInstance, transfer;
};

// What the index keeps of a file besides its name, time and size: its transfer syntax and the
// value of each key of AllQrKeys(), in that order (empty for none).
struct QrRow {
  std::string transfer;
  std::vector<std::string> values;
};
QrRow RowOf(VDicomDS &data);

// A file saved in the folder under a hidden temporary name, to become visible under its final
// name. Publish fills in the outcome.
struct QrArrival {
  std::string temporary, final;
  int64_t size = 0;
  QrRow row;
  bool published = false;
  std::string problem; // why it was not
};

// What synchronising the index with its folder did.
struct QrSyncCounts {
  uint32_t files = 0, read = 0, removed = 0, unreadable = 0;
};

class QrIndex {
public:
  // Called every few hundred files while synchronising: files looked at so far, total.
  using Progress = std::function<void(uint32_t done, uint32_t total)>;
  // Called once for each file that cannot be read as DICOM.
  using Unreadable = std::function<void(const std::string &path, uint16_t result)>;

  QrIndex() = default;
  ~QrIndex();
  QrIndex(const QrIndex &) = delete;
  QrIndex &operator=(const QrIndex &) = delete;

  // Opens the folder's index, making it when missing or of another layout. False with the
  // reason in *why.
  bool Open(const std::string &folder, std::string *why);
  // Reads the files that are new or changed since they were indexed and drops the rows of
  // files that are gone. Files that fail to read are kept in a list of their own so that
  // they are reported once, not at every start.
  bool Synchronise(const Progress &progress, const Unreadable &unreadable, QrSyncCounts *counts,
                   std::string *why);
  // Enters each arrival under its final name and renames its file to that name, all in one
  // transaction: a file is visible exactly when its row is. Those that cannot be published
  // keep their temporary name and say why; when the transaction itself fails, none is.
  void Publish(std::vector<QrArrival> &arrivals);
  // One row per entity of the request's level that matches every key, with the values of the
  // request's keys in their order, ordered by the level's unique key. visit returns false to
  // stop. False with the reason in *why when the index cannot be read.
  bool Find(const QrRequest &request,
            const std::function<bool(const std::vector<std::string> &)> &visit, std::string *why);
  // The files below the entities that match the request.
  bool Locate(const QrRequest &request, std::vector<QrFile> *files, std::string *why);

private:
  bool Execute(const char *sql, std::string *why);
  bool Fail(std::string *why);
  bool IndexFile(const std::string &relative, int64_t modified, int64_t size, const QrRow &row,
                 std::string *why);
  // Enters one arrival inside Publish's transaction, undoing its row when the rename fails.
  bool PublishOne(QrArrival &arrival);
  bool MarkUnreadable(const std::string &relative, int64_t modified, int64_t size,
                      std::string *why);

  sqlite3 *m_db = nullptr;
  sqlite3_stmt *m_insert = nullptr; // IndexFile's statement, prepared once and reused
  std::string m_folder;
};

#endif
