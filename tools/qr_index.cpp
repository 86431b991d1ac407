/*
 * Keeps one SQLite row per file and answers requests from those rows alone. Open prepares the
 * connection and the table and has to come first; Synchronise then compares the stored times and
 * sizes with the folder and reads only what differs. Publish adds newly received files, tying each
 * rename to its row through a savepoint inside one transaction. Find and Locate share ConditionsOf
 * and Bind, so both select the same rows for a request, Find folding them into entities and Locate
 * listing the files. They all use the one connection in m_db.
 */
#include "qr_index.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <unordered_map>

#include "qr_match.h"
#include "storage_contexts.h"

namespace {

namespace fs = std::filesystem;

// A file's name below the index's folder, from the two paths' texts alone: both are made from
// the folder's own text, so no link needs resolving (fs::relative costs a dozen calls a file).
std::string RelativeName(const fs::path &path, const fs::path &root) {
  // This text is the table's primary key, so Synchronise and PublishOne must arrive at the same
  // one: "data/./in/a/b.dcm" below "data/./in" gives "a/b.dcm".
  return path.lexically_normal().lexically_relative(root.lexically_normal()).string();
}

// Raised whenever the columns change; an index of another layout is made again.
constexpr int kLayoutVersion = 1;
// Rows written per transaction while synchronising, and files between progress reports.
constexpr uint32_t kRowsPerTransaction = 2000;
constexpr uint32_t kProgressStep = 500;
constexpr int kBusyMilliseconds = 5000;

// Finalizes its statement on every way out of a scope; a null handle, as after a failed prepare,
// is harmless.
struct Statement {
  sqlite3_stmt *handle = nullptr;
  ~Statement() { sqlite3_finalize(handle); }
};

// A quote inside the name is not escaped, so this suits only plain words such as the key table's
// keywords.
std::string Quoted(const char *name) { return std::string("\"") + name + "\""; }

// key_match(rule, key, value): KeyMatches for SQL, the key and rule bound as parameters.
void KeyMatchFunction(sqlite3_context *context, int, sqlite3_value **arguments) {
  const auto text = [&](int i) {
    // The text is fetched before its byte count, so that the count is that of the UTF-8 form. A
    // NULL column becomes an empty value.
    const unsigned char *bytes = sqlite3_value_text(arguments[i]);
    return std::string_view(bytes ? reinterpret_cast<const char *>(bytes) : "",
                            static_cast<size_t>(sqlite3_value_bytes(arguments[i])));
  };
  const auto rule = static_cast<MatchRule>(sqlite3_value_int(arguments[0]));
  sqlite3_result_int(context, KeyMatches(rule, text(1), text(2)) ? 1 : 0);
}

// The WHERE clause of a request's keys and the values it binds, in order.
struct Conditions {
  // Rows of unreadable files hold no key values and are left out of every answer here.
  std::string sql = " WHERE readable = 1";
  std::vector<std::pair<int, std::string>> bindings; // (rule or -1 for none, text)
};

Conditions ConditionsOf(const QrRequest &request) {
  Conditions out;
  for (const QrCondition &condition : request.keys) {
    // An empty key matches everything and adds no condition, but Find still returns its column.
    if (condition.value.empty())
      continue;
    const MatchRule rule = RuleForVr(condition.key->vr);
    const std::string column = Quoted(condition.key->keyword);
    // A list of UIDs needs key_match, which compares each part; a plain equality would take the
    // whole list for one UID.
    if (rule == MatchRule::kUid && condition.value.find('\\') == std::string::npos) {
      out.sql += " AND " + column + " = ?"; // single UIDs go through the column's index
      out.bindings.push_back({-1, condition.value});
    } else {
      out.sql += " AND key_match(?, ?, " + column + ")";
      out.bindings.push_back({static_cast<int>(rule), condition.value});
    }
  }
  return out;
}

void Bind(sqlite3_stmt *statement, const Conditions &conditions) {
  // SQL parameters count from 1 and follow the order of the conditions: a PatientName key takes 1
  // (rule) and 2 (text), and a single StudyInstanceUID after it takes 3.
  int index = 1;
  for (const auto &[rule, text] : conditions.bindings) {
    if (rule >= 0)
      sqlite3_bind_int(statement, index++, rule);
    sqlite3_bind_text(statement, index++, text.c_str(), -1, SQLITE_TRANSIENT);
  }
}

int64_t ModifiedTime(const fs::path &path, std::error_code &error) {
  // The unit of the count depends on the platform's file clock, which is enough because times are
  // only tested for equality.
  return fs::last_write_time(path, error).time_since_epoch().count();
}

} // namespace

QrIndex::~QrIndex() {
  // The statement goes first: sqlite3_close refuses to close a connection that still has one. Both
  // calls accept null, so an index that was never opened can be destroyed.
  sqlite3_finalize(m_insert);
  sqlite3_close(m_db);
}

// Returns false so that callers can write "|| Fail(why)". The message is that of the latest call
// on the connection, so nothing else may use m_db in between.
bool QrIndex::Fail(std::string *why) {
  *why = std::string("index: ") + sqlite3_errmsg(m_db);
  return false;
}

bool QrIndex::Execute(const char *sql, std::string *why) {
  return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK || Fail(why);
}

// A commit leaves the write-ahead log without waiting for the disk: a crash may lose the last
// rows, and the folder scan at the next start puts them back (it indexes what it finds).
// Waiting for the disk at every stored file made storing eight times slower.
constexpr const char *kJournal = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL";

bool QrIndex::Open(const std::string &folder, std::string *why) {
  m_folder = folder;
  const std::string path = folder + "/" + kIndexFileName;
  // A failed open normally still yields a handle, from which Fail reads the reason and which the
  // destructor closes.
  if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK)
    return Fail(why);
  sqlite3_busy_timeout(m_db, kBusyMilliseconds);
  // SQL functions belong to the connection and not to the file, so this is registered at each
  // opening.
  if (sqlite3_create_function(m_db, "key_match", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                              KeyMatchFunction, nullptr, nullptr) != SQLITE_OK)
    return Fail(why);
  // A new database reports version 0, which differs from kLayoutVersion, so it takes the same path
  // as an index of another layout.
  int version = 0;
  {
    // The inner scope finalizes this statement before the table is dropped; a read still in
    // progress could block that.
    Statement statement;
    if (sqlite3_prepare_v2(m_db, "PRAGMA user_version", -1, &statement.handle, nullptr) !=
        SQLITE_OK)
      return Fail(why);
    if (sqlite3_step(statement.handle) == SQLITE_ROW)
      version = sqlite3_column_int(statement.handle, 0);
  }
  if (version == kLayoutVersion)
    return Execute(kJournal, why);
  // Dropping the table loses all rows, and the next Synchronise then finds no known file and reads
  // the whole folder again.
  std::string create = "DROP TABLE IF EXISTS files; CREATE TABLE files(path TEXT PRIMARY KEY, "
                       "modified INTEGER, size INTEGER, readable INTEGER, transfer TEXT";
  for (const QrKey &key : AllQrKeys())
    create += ", " + Quoted(key.keyword) + " TEXT";
  create += ");";
  // These indexes serve both the single UID conditions and Find's grouping by the level's unique
  // key.
  for (QrLevel level : {QrLevel::kPatient, QrLevel::kStudy, QrLevel::kSeries, QrLevel::kImage}) {
    const char *unique = UniqueQrKey(level).keyword;
    create += std::string("CREATE INDEX files_") + unique + " ON files(" + Quoted(unique) + ");";
  }
  // The version is written last, so a creation that stops halfway is started afresh at the next
  // opening.
  create += "PRAGMA user_version=" + std::to_string(kLayoutVersion) + ";";
  return Execute(create.c_str(), why) && Execute(kJournal, why);
}

QrRow RowOf(VDicomDS &data) {
  QrRow row{StoredTransferSyntax(data), {}};
  for (const QrKey &key : AllQrKeys())
    row.values.push_back(KeyValue(data, key));
  return row;
}

bool QrIndex::IndexFile(const std::string &relative, int64_t modified, int64_t size,
                        const QrRow &row, std::string *why) {
  // Parameters 1 to 4 are path, modified, size and transfer, as readable is the literal 1. The
  // keys follow from 5 in the order of AllQrKeys(), the order in which RowOf fills its values.
  static const std::string sql = [] {
    std::string columns = "path, modified, size, readable, transfer", marks = "?, ?, ?, 1, ?";
    for (const QrKey &key : AllQrKeys()) {
      columns += ", " + Quoted(key.keyword);
      marks += ", ?";
    }
    return "INSERT OR REPLACE INTO files(" + columns + ") VALUES(" + marks + ")";
  }();
  // Preparing the statement costs more than running it: it is made once and reused.
  if (!m_insert && sqlite3_prepare_v2(m_db, sql.c_str(), -1, &m_insert, nullptr) != SQLITE_OK)
    return Fail(why);
  // Bindings outlive a reset; without this, a row with fewer values than keys would take over the
  // previous file's.
  sqlite3_clear_bindings(m_insert);
  // SQLITE_TRANSIENT makes SQLite copy the text, so the reused statement keeps no pointer into the
  // caller's row.
  sqlite3_bind_text(m_insert, 1, relative.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(m_insert, 2, modified);
  sqlite3_bind_int64(m_insert, 3, size);
  sqlite3_bind_text(m_insert, 4, row.transfer.c_str(), -1, SQLITE_TRANSIENT);
  int index = 5;
  for (const std::string &value : row.values) {
    if (value.empty())
      sqlite3_bind_null(m_insert, index++);
    else
      sqlite3_bind_text(m_insert, index++, value.c_str(), -1, SQLITE_TRANSIENT);
  }
  const bool inserted = sqlite3_step(m_insert) == SQLITE_DONE || Fail(why);
  sqlite3_reset(m_insert); // ready for the next row, and no longer holding the database
  return inserted;
}

bool QrIndex::MarkUnreadable(const std::string &relative, int64_t modified, int64_t size,
                             std::string *why) {
  // The time and size are stored here too, so Synchronise does not try the file again until one of
  // them changes.
  Statement statement;
  if (sqlite3_prepare_v2(m_db,
                         "INSERT OR REPLACE INTO files(path, modified, size, readable) "
                         "VALUES(?, ?, ?, 0)",
                         -1, &statement.handle, nullptr) != SQLITE_OK)
    return Fail(why);
  sqlite3_bind_text(statement.handle, 1, relative.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(statement.handle, 2, modified);
  sqlite3_bind_int64(statement.handle, 3, size);
  return sqlite3_step(statement.handle) == SQLITE_DONE || Fail(why);
}

bool QrIndex::Synchronise(const Progress &progress, const Unreadable &unreadable,
                          QrSyncCounts *counts, std::string *why) {
  struct Known {
    int64_t modified, size;
    bool seen;
  };
  // What the index holds, by relative path. Entries still unseen after the walk belong to files
  // that are gone.
  std::unordered_map<std::string, Known> known;
  {
    Statement statement;
    if (sqlite3_prepare_v2(m_db, "SELECT path, modified, size FROM files", -1, &statement.handle,
                           nullptr) != SQLITE_OK)
      return Fail(why);
    while (sqlite3_step(statement.handle) == SQLITE_ROW)
      known[reinterpret_cast<const char *>(sqlite3_column_text(statement.handle, 0))] = {
          sqlite3_column_int64(statement.handle, 1), sqlite3_column_int64(statement.handle, 2),
          false};
  }
  struct Pending {
    std::string relative;
    int64_t modified, size;
  };
  std::vector<Pending> pending;
  std::error_code error;
  const fs::path root(m_folder);
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.front() == '.') { // the index, its journal, files on their way in
      // A hidden folder is not entered, so everything below it stays out of the index as well.
      if (it->is_directory(error))
        it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(error))
      continue;
    ++counts->files;
    const std::string relative = RelativeName(it->path(), root);
    const int64_t modified = ModifiedTime(it->path(), error);
    const int64_t size = static_cast<int64_t>(it->file_size(error));
    const auto found = known.find(relative);
    if (found != known.end())
      found->second.seen = true; // a changed file's row is replaced, not removed
    // A file whose time and size both agree with its row is not opened; one that grew from 1000 to
    // 1200 bytes is read again.
    if (found == known.end() || found->second.modified != modified || found->second.size != size)
      pending.push_back({relative, modified, size});
  }
  // A walk that broke off must end here: files it did not reach are still unseen, and their rows
  // would be deleted below.
  if (error)
    return (*why = m_folder + ": " + error.message(), false);

  if (!Execute("BEGIN", why))
    return false;
  for (const auto &[path, entry] : known) {
    if (entry.seen)
      continue;
    Statement statement;
    if (sqlite3_prepare_v2(m_db, "DELETE FROM files WHERE path = ?", -1, &statement.handle,
                           nullptr) != SQLITE_OK)
      return Fail(why);
    sqlite3_bind_text(statement.handle, 1, path.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(statement.handle) != SQLITE_DONE)
      return Fail(why);
    ++counts->removed;
  }
  for (size_t i = 0; i < pending.size(); ++i) {
    const Pending &file = pending[i];
    VDicomDS data;
    const uint16_t loaded = data.LoadDS((root / file.relative).c_str(), 0);
    if (loaded) {
      // The caller hears of the file now, and the row marked below keeps it from being reported
      // again at the next start.
      unreadable((root / file.relative).string(), loaded);
      ++counts->unreadable;
      if (!MarkUnreadable(file.relative, file.modified, file.size, why))
        return false;
    } else {
      if (!IndexFile(file.relative, file.modified, file.size, RowOf(data), why))
        return false;
      ++counts->read;
    }
    // With 4500 pending files this commits after 2000 and 4000, and the last 500 go with the final
    // COMMIT. Batches already committed stay if a later file fails.
    if ((i + 1) % kRowsPerTransaction == 0 && !(Execute("COMMIT", why) && Execute("BEGIN", why)))
      return false;
    // With 1200 pending files the reports come at 500, 1000 and 1200; with none there is no
    // report.
    if ((i + 1) % kProgressStep == 0 || i + 1 == pending.size())
      progress(static_cast<uint32_t>(i + 1), static_cast<uint32_t>(pending.size()));
  }
  return Execute("COMMIT", why);
}

bool QrIndex::PublishOne(QrArrival &arrival) {
  std::error_code error;
  // A rename keeps the modification time, so the time of the temporary file is the one Synchronise
  // will find under the final name.
  const int64_t modified = ModifiedTime(arrival.temporary, error);
  if (error)
    return (arrival.problem = arrival.temporary + ": " + error.message(), false);
  // The savepoint lets one arrival be undone without losing the others in Publish's transaction.
  if (!Execute("SAVEPOINT arrival", &arrival.problem))
    return false;
  if (IndexFile(RelativeName(arrival.final, m_folder), modified, arrival.size, arrival.row,
                &arrival.problem)) {
    // The rename waits until the row is accepted, so a failed insert never brings the file into
    // view. If the release then fails, the file gets its temporary name back.
    fs::rename(arrival.temporary, arrival.final, error);
    if (error)
      arrival.problem = "cannot take its name: " + error.message();
    else if (Execute("RELEASE arrival", &arrival.problem))
      return true;
    else
      fs::rename(arrival.final, arrival.temporary, error);
  }
  // Errors of the clean-up go here, so that arrival.problem keeps the first reason.
  std::string ignored;
  // ROLLBACK TO undoes the row but leaves the savepoint open; the RELEASE after it removes it.
  Execute("ROLLBACK TO arrival", &ignored);
  Execute("RELEASE arrival", &ignored);
  return false;
}

void QrIndex::Publish(std::vector<QrArrival> &arrivals) {
  std::string why;
  // IMMEDIATE takes the write lock at once, so a busy database shows up, after the timeout, before
  // any file is renamed.
  if (Execute("BEGIN IMMEDIATE", &why)) {
    for (QrArrival &arrival : arrivals)
      arrival.published = PublishOne(arrival);
    // The published flags are provisional until this succeeds.
    if (Execute("COMMIT", &why))
      return;
    std::string ignored;
    Execute("ROLLBACK", &ignored);
  }
  // Nothing was entered: what was renamed goes back out of sight.
  for (QrArrival &arrival : arrivals) {
    // Only arrivals that PublishOne completed have been renamed; the others still have their
    // temporary names.
    if (arrival.published) {
      std::error_code error;
      fs::rename(arrival.final, arrival.temporary, error);
    }
    arrival.published = false;
    arrival.problem = why;
  }
}

bool QrIndex::Find(const QrRequest &request,
                   const std::function<bool(const std::vector<std::string> &)> &visit,
                   std::string *why) {
  const Conditions conditions = ConditionsOf(request);
  const std::string unique = Quoted(UniqueQrKey(request.level).keyword);
  std::string sql = "SELECT ";
  for (const QrCondition &condition : request.keys)
    sql += Quoted(condition.key->keyword) + ", ";
  // For a STUDY request with PatientName this selects "PatientName", "StudyInstanceUID", grouped
  // by the latter so that a study's many files give one row. The unique column stands last, where
  // the loop below does not read it, and keeps the list valid when no key is asked for.
  sql += unique + " FROM files" + conditions.sql + " GROUP BY " + unique + " ORDER BY " + unique;
  Statement statement;
  if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement.handle, nullptr) != SQLITE_OK)
    return Fail(why);
  Bind(statement.handle, conditions);
  // One vector serves all rows, so visit must copy what it wants to keep.
  std::vector<std::string> row(request.keys.size());
  int step;
  while ((step = sqlite3_step(statement.handle)) == SQLITE_ROW) {
    for (size_t i = 0; i < row.size(); ++i) {
      const unsigned char *text = sqlite3_column_text(statement.handle, static_cast<int>(i));
      row[i] = text ? reinterpret_cast<const char *>(text) : "";
    }
    // Stopping early counts as success.
    if (!visit(row))
      return true;
  }
  return step == SQLITE_DONE || Fail(why);
}

bool QrIndex::Locate(const QrRequest &request, std::vector<QrFile> *files, std::string *why) {
  const Conditions conditions = ConditionsOf(request);
  // Each matching row is a file to send, so nothing is grouped and the request's level is not
  // consulted.
  const std::string sql = "SELECT path, \"SOPClassUID\", \"SOPInstanceUID\", transfer FROM files" +
                          conditions.sql + " ORDER BY path";
  Statement statement;
  if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement.handle, nullptr) != SQLITE_OK)
    return Fail(why);
  Bind(statement.handle, conditions);
  const auto column = [&](int i) {
    const unsigned char *text = sqlite3_column_text(statement.handle, i);
    // SQLite's text pointer lasts only until the next step, hence the copy.
    return std::string(text ? reinterpret_cast<const char *>(text) : "");
  };
  int step;
  while ((step = sqlite3_step(statement.handle)) == SQLITE_ROW)
    files->push_back({(fs::path(m_folder) / column(0)).string(), column(1), column(2), column(3)});
  return step == SQLITE_DONE || Fail(why);
}
