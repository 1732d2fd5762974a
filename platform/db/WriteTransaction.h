#pragma once

class DbConnection;

// A transaction that holds the database's write lock from its first statement on (SQLite: BEGIN
// IMMEDIATE; MariaDB: a named lock that every workstation's write-locked transaction takes in
// turn), so that a "take the next number, then write it" step cannot interleave with another's.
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

    // What to append to a SELECT that reads the next number (nothing: the transaction's lock is
    // held already).
    static const char* lockingSuffix(const DbConnection& connection);

private:
    DbConnection& m_db;
    bool m_done = false;
};
