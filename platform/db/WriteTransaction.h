#pragma once

class DbConnection;

// The program's one kind of transaction. It holds the database's write lock from its first
// statement on (SQLite: BEGIN IMMEDIATE; MariaDB: a named lock that every workstation's
// transaction takes in turn), so that a "take the next number, then write it" step cannot
// interleave with another's. Inside an open transaction it joins that one. Rolls back unless
// committed.
class WriteTransaction
{
public:
    explicit WriteTransaction(DbConnection& connection);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void commit();
    void rollback();

private:
    DbConnection& m_db;
    bool m_done = false;
};
