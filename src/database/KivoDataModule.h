#pragma once

#include "functions/PairList.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>

namespace kivo {

// A database refused or failed what it was asked: the reason is the database's own words (with
// what we tried to do), written for the program's user.
class TDbError : public std::runtime_error
{
public:
    explicit TDbError(const QString& reason)
        : std::runtime_error(reason.toStdString()), m_reason(reason)
    {}
    const QString& reason() const { return m_reason; }

private:
    QString m_reason;
};

// Which database a step talks to, as its keys name it.
struct TDbConnection
{
    int engine = 0;   // TDbmsIndex
    QString location; // the database file (placeholders already resolved) or the server
    QString database;
    QString port;
    QString user;
    QString password;
    // Extra connection parameters as typed: connection options of the server's driver, or
    // parts of the ODBC connection string.
    TPairList parameters;

    // Two connections with the same key reach the same database the same way.
    QString key() const;
};

// The user and password of a connection may be typed among its extra parameters ("User",
// "UID", "Password", "PWD" …): they are taken out of the list into their own fields.
TDbConnection connectionWithCredentials(TDbConnection connection);

// The statement an engine can run for one of our SQL texts: only "select top 1 …" needs a
// rewrite ("limit 1" for SQLite, PostgreSQL and MySQL; "fetch first 1 rows only" for Oracle).
QString dialectSql(int engine, const QString& sql);

// The ODBC connection string for SQL Server and Oracle.
QString odbcConnectionString(const TDbConnection& connection);

// A text grid: row 0 holds the titles.
using TGridRows = QList<QStringList>;

struct TQueryResult
{
    QStringList columns;
    TGridRows rows;
    int rowsAffected = -1;
};

// The program's data module: one open connection per database, kept for the program's life,
// and the operations steps perform on them. Every failure raises TDbError with the database's
// reason. Table and field names are checked against the table's real columns and quoted by the
// driver; values are always bound, never put into the SQL text.
//
// Threads: any thread may call it; the work runs on the module's own thread (a database
// connection belongs to the thread that opened it) and the call returns when it is done.
class Tpdm
{
public:
    Tpdm();
    ~Tpdm();
    Tpdm(const Tpdm&) = delete;
    Tpdm& operator=(const Tpdm&) = delete;

    // An "MS Access" file (a SQLite file here); a missing file is an error, never a new one.
    void ConnectTo(const QString& path, const QString& pass);
    // Any engine: reuses the open connection to the same database.
    void ConnectTo(const TDbConnection& connection);
    // Closes the current connection.
    void Close();

    void CreateTable(const QString& tbl);
    // The workf value of the first row whose keyf equals keyv; empty when there is none.
    QString GetValue(const QString& tbl, const QString& keyf, const QString& keyv,
                     const QString& workf);
    void SetValue(const QString& tbl, const QString& keyf, const QString& keyv,
                  const QString& workf, const QString& value);
    // The table into the grid: titles in row 0, one row per record (one empty row when none).
    // cndtn is SQL appended after the table name (" where …"); its ? marks take cndtnValues.
    // With a filter only that field's column is written, other cells keep their text.
    void FillDataGrid(TGridRows& dgrid, const QString& tbl, const QString& cndtn,
                      const QString& filter, const QVariantList& cndtnValues = {});
    // Grid rows 1 … into the table by column position, leaving auto-increment fields to the
    // database; savmode "0" empties the table first.
    void FillFromDataGrid(const TGridRows& dgrid, const QString& savmode, const QString& tbl);

    // --- what the database steps need besides -------------------------------------------

    void AddRecord(const QString& tbl, const TPairList& fieldValues);
    // Several records, all or none.
    void AddRecords(const QString& tbl, const QList<TPairList>& records);
    // Returns how many records changed.
    int UpdateRecords(const QString& tbl, const TPairList& fieldValues, const QString& keyf,
                      const QString& keyv);
    int DeleteRecords(const QString& tbl, const QString& keyf, const QString& keyv);
    // Given fields (in the given order) of the records whose keyf equals keyv (all records
    // for an empty keyf); titles in row 0.
    TGridRows ReadFields(const QString& tbl, const QStringList& fields, const QString& keyf,
                         const QString& keyv);
    // A statement the user wrote, with ? marks for the bound values.
    TQueryResult ExecuteSql(const QString& sql, const QVariantList& values);

    // The table's fields in their order, as the database spells them.
    QStringList FieldNames(const QString& tbl);
    // The field that tells the table's records apart: preferred when the table has it, else
    // the table's primary key (its first field), else SQLite's own row key "rowid", else empty.
    QString KeyField(const QString& tbl, const QString& preferred);
    // Like ReadFields without the titles, handed over in chunks as they are read: the first
    // chunk small, so that whoever shows them can show the first rows at once. deliver runs on
    // the module's thread. Returns the number of rows read.
    using TRowSink = std::function<void(TGridRows&& rows)>;
    qsizetype ReadRows(const QString& tbl, const QStringList& fields, const QString& keyf,
                       const QString& keyv, const TRowSink& deliver);

    // Records changed or added in a grid: all are saved, or none when one fails. A changed
    // record is found by its key in keyf, which must find exactly that record.
    struct TRecordChange
    {
        bool added = false;
        QString key;
        TPairList values;
    };
    void SaveRecords(const QString& tbl, const QString& keyf, const QList<TRecordChange>& changes);

    // A table the project declares: its fields with their type words ("String", "Text",
    // "Integer", "Real", "Date") and its primary key (empty: none declared).
    struct TDeclaredTable
    {
        QString name;
        TPairList fields; // field name = type word
        QString primaryKey;
    };
    // Creates the table when the database lacks it (with the declared primary key, or a
    // self-numbering "id" key when none is declared) and adds the fields it lacks. Nothing that
    // exists is dropped or changed, so the records kept there stay. Returns whether anything
    // was made.
    bool EnsureTable(const TDeclaredTable& table);

    // Connects and runs work as one piece: no other caller's database comes in between. Calls
    // of this module inside work run directly.
    void WithConnection(const TDbConnection& connection, const std::function<void()>& work);

private:
    class Worker;
    std::unique_ptr<Worker> m_worker;
};

} // namespace kivo
