// The indexed driver: one SQLCipher database per file, one table `rec` with a typed
// column per field, the row id as the record's position, and one partial index per key
// over hidden, case-folded copies of the key fields (store internals only).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/strings.h"
#include "platform/store/file_driver.h"
#include "platform/store/indexed_rows.h"
#include "platform/store/key_codec.h"
#include "platform/store/row_set.h"
#include "platform/store/share_lock.h"
#include "platform/store/sql_connection.h"

namespace pf::indexed {

class IndexedDriver final : public FileDriver {
 public:
  struct KeyCol {
    std::string column;  // quoted
    bool desc = false;
    bool text = false;
  };
  struct Hidden {
    std::string column;
    int field;
    bool fold;  // else the negated number
  };
  struct KeyInfo {
    const KeyDesc* key;
    std::string index;  // quoted index name
    std::vector<KeyCol> cols;
    std::vector<int> fields;  // per column
    std::vector<bool> negate;
    std::string member;  // the partial index condition
    std::string createSql;
    // The key's records by the file's count fields, then the key's own columns: a count
    // of the key's records that tests only those reads this index alone.
    std::string countIndex;  // quoted; empty when the file has no count fields
    std::vector<std::string> countCols;
    std::string countSql;
    bool countReady = false;  // the open file has it
  };

  IndexedDriver(const FileDesc& desc, void* buffer) : FileDriver(desc, buffer) { layout(); }
  ~IndexedDriver() override { closeDb(); }

  // ---- FileDriver
  Err open(int mode) override;
  Err create() override;
  Err close() override {
    if (!db_.isOpen()) return Err::NotOpen;
    closeDb();
    return Err::None;
  }
  bool isOpen() const override { return db_.isOpen(); }
  Err send(const std::string& option) override;
  std::unique_ptr<Cursor> cursor(const CursorSpec& spec) override;
  Err get(const KeyDesc& key) override;
  Err get(const Position& pos) override;
  Position current() const override { return Position{current_, {}}; }
  void setCurrent(const Position& pos) override { current_ = pos.row; }
  Err add() override;
  Err put() override;
  Err remove() override;
  std::int64_t records() override;
  std::int64_t count(const CursorSpec& spec) override;
  Err build() override;
  Err logout() override;
  Err commit() override;
  Err rollback() override;
  bool inTransaction() const override { return txn_; }
  std::vector<std::string> sqlColumns() const override { return columns_; }
  std::string sqlTable() const override { return "rec"; }
  std::vector<std::pair<std::string, std::string>> sqlIndexesOf(int field) const override;
  std::string sqlFoldColumn(int field) const override;

  // ---- for cursors
  const KeyInfo* keyInfo(const KeyDesc* key) const {
    if (!key) return nullptr;
    for (const auto& k : keys_)
      if (k.key == key || upper(k.key->name) == upper(key->name)) return &k;
    return nullptr;
  }
  std::vector<KeyVal> keyFromBuffer(const KeyInfo& k) const { return keyOf(k, buffer_); }
  // The key value a record's fields make, as every write stores it.
  std::vector<KeyVal> keyOf(const KeyInfo& k, const char* record) const;
  Err damagedKey(std::int64_t pos);
  // `seen`: leaves out the records in it.
  Err query(const KeyInfo* k, const SqlFilter* filter, const SeqState& st, bool back, int limit, std::vector<Row>& out,
            const RowSet* seen = nullptr);
  Err lookupKey(const KeyInfo& k, std::int64_t pos, std::vector<KeyVal>& out, bool& found);
  std::uint64_t generation() const { return generation_; }
  // True when the only write since `since` rewrote the record at `pos` and left its
  // value of `k` (nullptr: record order) as `key`: a page read ahead is still good.
  bool onlyRewrote(std::uint64_t since, std::int64_t pos, const KeyInfo* k, const std::vector<KeyVal>& key) const {
    if (generation_ != since + 1 || putGeneration_ != generation_ || putRow_ != pos) return false;
    if (!k) return true;
    auto i = static_cast<std::size_t>(k - keys_.data());
    return i < putKeys_.size() && putKeys_[i] == key;
  }
  bool quickScan() const { return quick_; }
  void setCurrentRow(std::int64_t pos) { current_ = pos; }
  // Another connection's commit (another thread's or another program's) is looked for
  // once a turn, and always when a write frame begins: pages read ahead before it are
  // then read again, so no write puts back a record as it was before that commit.
  void noticeOthers(bool always);
  // qb_read(value, field number): the field's value as every read takes it into the
  // record, so that a filter run as SQL sees what its evaluation over the record sees.
  // qb_key(value, field number): the key copy a write stores for that value; keys are
  // rebuilt with it.
  static void fnRead(sqlite3_context* c, int, sqlite3_value** v);
  static void fnKey(sqlite3_context* c, int, sqlite3_value** v);
  static void fieldAsRead(sqlite3_context* c, sqlite3_value** v, bool key);
  // qb_seen(_pos): whether the records a query leaves out hold the record.
  static void fnSeen(sqlite3_context* c, int, sqlite3_value** v);

 private:
  void layout();
  void closeDb();
  Err openDb(const std::string& path, int mode, bool checkKeys);
  int checkTable(std::string& why);
  bool keyKindsFit();
  int beginRead(int waitMs);
  int firstStep(sqlite3_stmt* st);
  int configure(bool* derivedKey = nullptr);
  Err keyCurrent();
  int exec(const std::string& sql);
  sqlite3_stmt* stmt(const std::string& sql, int* rc);
  int stepDone(sqlite3_stmt* st);
  void bindRecord(sqlite3_stmt* st);
  void bindField(sqlite3_stmt* st, int i, const FieldDesc& f);
  void bindHidden(sqlite3_stmt* st, int i, const Hidden& h);
  std::string fieldsDecl() const;
  std::string keysDecl() const;
  std::string tableSql() const;
  Err writable() const {
    if (!db_.isOpen()) return Err::NotOpen;
    if (readOnly_) return Err::AccessDenied;
    return Err::None;
  }
  Err sqlFail(int rc);
  // The page cache the connection's present work wants.
  void applyCache();
  // Every open write transaction of the process is counted (lock_wait.h).
  void setTxn(bool open);
  // The file's indexes on rec: name -> CREATE statement as SQLite keeps it.
  std::unordered_map<std::string, std::string> indexesOnFile() const;
  // Makes the count indexes the open file lacks, when it can; notes which it has.
  void prepareCountIndexes();

  std::vector<std::string> columns_;  // quoted, per field
  std::vector<Hidden> hidden_;
  std::vector<KeyInfo> keys_;
  std::string selectList_;
  std::string insertSql_;

  SqlConnection db_;
  ShareLock lock_;
  std::unordered_map<std::string, sqlite3_stmt*> stmts_;
  std::int64_t current_ = 0;
  bool txn_ = false;
  bool quick_ = false;
  int cacheKb_ = 0;
  int recoverMs_ = 0;
  std::uint64_t keyGeneration_ = 0;  // of the key the connection was opened with
  std::uint64_t generation_ = 0;
  std::uint64_t noticedTurn_ = 0;
  int changesAtBegin_ = 0;         // SQLite's count of changes when the transaction began
  std::int64_t dataVersion_ = -1;  // -1: not known
  const RowSet* seen_ = nullptr;   // of the query running
  // The last put: the generation it made, its record and the record's key values.
  std::uint64_t putGeneration_ = 0;
  std::int64_t putRow_ = 0;
  std::vector<std::vector<KeyVal>> putKeys_;
};

}  // namespace pf::indexed
