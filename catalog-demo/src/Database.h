// SQLite access through prepared statements, one connection per lease from a small pool.
#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace catalog_demo {

class Statement {
  public:
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, int value);
    Statement& Bind(int index, long long value);
    Statement& Bind(int index, const std::string& value);
    Statement& Bind(int index, const char* value);
    Statement& BindNull(int index);
    bool Step();  // true: a row is there; false: done. Throws on an error.
    void Run();   // steps to the end
    void Reset();

    int Int(int column) const { return sqlite3_column_int(stmt_, column); }
    long long Int64(int column) const { return sqlite3_column_int64(stmt_, column); }
    bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    std::string Text(int column) const;

  private:
    sqlite3_stmt* stmt_;
};

class Connection {
  public:
    explicit Connection(const std::string& path, bool readOnly = false);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // A cached prepared statement, reset and with its bindings cleared.
    Statement& Prepare(const std::string& sql);
    void ExecScript(const char* sql);  // fixed schema and pragma text only, never outside input
    // Ends every statement still stepping, so the connection holds no read snapshot.
    void ResetAll();
    long long LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
    int Changes() const { return sqlite3_changes(db_); }

  private:
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

class ConnectionPool {
  public:
    explicit ConnectionPool(std::string path) : path_(std::move(path)) {}

    class Lease {
      public:
        Lease(ConnectionPool* pool, std::unique_ptr<Connection> c)
            : pool_(pool), c_(std::move(c)) {}
        Lease(Lease&&) = default;
        ~Lease();
        Connection* operator->() { return c_.get(); }
        Connection& operator*() { return *c_; }

      private:
        ConnectionPool* pool_;
        std::unique_ptr<Connection> c_;
    };

    Lease Acquire();

  private:
    friend class Lease;
    std::string path_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

// Runs `body` inside BEGIN IMMEDIATE ... COMMIT (ROLLBACK when it throws).
template <typename F>
void InTransaction(Connection& c, F&& body) {
    c.Prepare("BEGIN IMMEDIATE").Run();
    try {
        body();
        c.Prepare("COMMIT").Run();
    } catch (...) {
        c.Prepare("ROLLBACK").Run();
        throw;
    }
}

}  // namespace catalog_demo
