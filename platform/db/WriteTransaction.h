#pragma once

class DbConnection;

// A transaction that holds the database's write lock from its first statement on (SQLite: BEGIN
// IMMEDIATE; MariaDB: a transaction whose reads of the next number use FOR UPDATE), so that a
// "take the next number, then write it" step cannot interleave with another workstation's.
// Rolls back unless committed.
class WriteTransaction
{
public:
    explicit WriteTransaction(DbConnection& connection);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void commit();
    void rollback();

    // What to append to a SELECT so that it reads under this transaction's lock (" FOR UPDATE" on
    // MariaDB; nothing on SQLite, whose lock is already held).
    static const char* lockingSuffix(const DbConnection& connection);

private:
    DbConnection& m_db;
    bool m_done = false;
};
