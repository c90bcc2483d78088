#pragma once

#include "DbError.h"
#include "FbApi.h"
#include "Statement.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <memory>

namespace quill {

// One attachment to a database file through the embedded engine, or to a database on a
// server over the network, and its two transactions, both read committed:
//  - the reader, read-only, started at attach and kept to detach. Selects and the cursors of
//    datasets run in it; the engine counts a read-only read-committed transaction as already
//    committed, so however long a list stays open it holds back no garbage collection;
//  - the writer, read-write, started when a statement needs it and ended for good (commit,
//    not commit retaining) as soon as no cursor of it is open: at the latest after each
//    statement run through run()/execute()/executeProcedure() that may change data. A row
//    saved is on disk at once, and no back version outlives the save that made it garbage.
// While the writer holds changes not yet committed (a script between its statements, a caller
// running statements itself) selects read through the writer, so they see those changes.
//
// Statements run through execute()/query()/executeProcedure() are prepared once per SQL
// text and kept until detach or clearStatementCache().
//
// A connection to a server can be lost (the server restarted, the network cut): the first
// engine call that says so marks the attachment lost (an embedded file has no connection to
// lose: its errors stay as the engine gave them), and from then on every call is refused
// with a DbError of kind Disconnected before anything is sent, until attach() is called again
// (it lets go of the dead handles itself). Each attachment is a new generation: a Statement
// prepared on an earlier one is prepared anew when it is next run, never reused.
class Database
{
public:
    static constexpr unsigned kDialect = 1;

    struct CreateOptions
    {
        bool forcedWrites = true;
        unsigned pageSize = 8192;
    };

    // A database on a server: its address, its path or alias there, and the login.
    struct Server
    {
        QString host;
        int port = 3050;
        QString database;
        QString user;
        QString password;    // used for the attachment only, never kept
        int lockTimeout = 5; // seconds a statement waits for a row another attachment holds
        int connectTimeout = 10;
        // "host/port:database", as the engine names a remote database.
        QString address() const;
    };

    Database();
    ~Database(); // rolls back whatever was not committed and detaches; never throws
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Creates a new database file (dialect 1, no default character set) and leaves it
    // detached. Throws DbError when the engine refuses (existing file, missing folder ...).
    static void createFile(const QString &path, const CreateOptions &options);
    static void createFile(const QString &path) { createFile(path, CreateOptions{}); }
    // Switches forced writes of a file, through an attachment of its own (the file may be
    // attached elsewhere in this process).
    static void setForcedWrites(const QString &path, bool on);

    void attach(const QString &path);
    // Attaches over the network with the wire encrypted. A row held by another attachment is
    // waited for lockTimeout seconds, then the statement fails with the engine's lock error.
    void attach(const Server &server);
    // Commits and detaches. On failure the attachment stays as it was and DbError is thrown.
    void detach();
    // Rolls back whatever was not committed and detaches; never throws. Afterwards the object
    // is detached whatever the engine said.
    void abandon() noexcept;
    bool isAttached() const { return bool(m_att); }
    // The connection was found lost and not made again yet (see the class comment).
    bool isLost() const { return m_lost; }
    // Runs when the connection is found lost, and again at each call refused while it is:
    // from inside the failing call, so it must only take note (schedule the attach).
    void setConnectionLostHandler(std::function<void()> handler) { m_onLost = std::move(handler); }
    // Grows by one at every attach; a statement prepared under another number is stale.
    quint64 generation() const { return m_generation; }
    // Whether the attached file has forced (synchronous) writes on.
    bool forcedWrites();
    const QString &path() const { return m_path; }

    // Commits the writer's changes (nothing when there is no writer). The writer ends for good
    // unless a cursor of it is open: then it is commit-retained and ends when the last closes.
    void commit();
    // Undoes the writer's changes not yet committed; ends it as commit() does.
    void rollback();
    // Whether a writer is there: changes not yet committed, or a cursor of it open.
    bool inTransaction() const { return bool(m_write); }

    // The engine's transaction numbers as the attachment sees them now.
    struct TransactionCounters
    {
        qint64 oldest = 0; // oldest interesting
        qint64 oldestActive = 0;
        qint64 oldestSnapshot = 0; // below it back versions are garbage
        qint64 next = 0;
    };
    TransactionCounters transactionCounters();

    // Prepared statements, one per SQL text.
    Statement &statement(const QString &sql);
    void clearStatementCache();

    // Runs one statement with positional parameters; returns its single output row, if any.
    QVariantList execute(const QString &sql, const QVariantList &params = {});
    // The same with ":NAME" parameters, looked up without regard to case.
    QVariantList execute(const QString &sql, const QVariantHash &named);
    // All rows of a select.
    QList<QVariantList> query(const QString &sql, const QVariantList &params = {});
    // EXECUTE PROCEDURE name(?, ...) with the values in order; returns its output values.
    QVariantList executeProcedure(const QString &name, const QVariantList &values = {});

    // Runs a statement already prepared by the caller and commits when it may have changed data.
    // When it fails, a writer it started is rolled back (the engine has already undone the
    // statement); changes the caller had pending stay pending.
    QVariantList run(Statement &stmt, const QVariantList &params);

    Firebird::IAttachment *attachment() const;
    // The writer, started when there is none.
    Firebird::ITransaction *transaction();
    // Where a select reads: the writer while there is one, else the reader.
    Firebird::ITransaction *readTransaction() const;

    // The refusal for a text the attachment's character set cannot hold.
    static DbError encodingError(const QString &text, qsizetype position, const QString &context);

private:
    friend class Statement;
    // A statement's cursor opened or closed in a transaction; the writer's open cursors are
    // counted so that it ends once the last of them closes.
    // Returns whether the cursor is the writer's (and so counted).
    bool cursorOpened(Firebird::ITransaction *tra);
    void cursorClosed(Firebird::ITransaction *tra) noexcept;
    fb::Ref<Firebird::ITransaction> startTransaction(bool write);
    // After a failed call: rolls back the writer if the call started it.
    void undoFailedCall(bool startedWriter) noexcept;
    // The commit that ends a call that changed data; should it fail, the call is undone.
    void commitCall();
    void endWriter(bool commit);
    void attachWith(const QString &name, const QByteArray &file, fb::Ref<Firebird::IXpbBuilder> &dpb,
                    bool remote);
    void requireAttached() const;
    // An engine error of this attachment: on a server's, one that names a lost connection
    // marks the attachment lost and says so to the user.
    void noteError(DbError &error) noexcept;
    // Lets go of every handle of the attachment; asks the server nothing when it is lost.
    void releaseHandles() noexcept;
    // The attachment's answers to info items (each must be answered).
    QHash<int, qint64> info(std::initializer_list<unsigned char> items);

    QString m_path;
    int m_lockTimeout = -1; // -1: no waiting at all (the embedded file has no other attachment)
    fb::Ref<Firebird::IAttachment> m_att;
    fb::Ref<Firebird::ITransaction> m_read;
    fb::Ref<Firebird::ITransaction> m_write;
    int m_writeCursors = 0;
    bool m_endPending = false; // the writer was commit-retained under an open cursor
    bool m_remote = false;     // attached to a server: its connection can be lost
    bool m_lost = false;
    quint64 m_generation = 0;
    std::function<void()> m_onLost;
    // Statements refer to the attachment: declared after it so they go first.
    QHash<QString, std::shared_ptr<Statement>> m_cache;
    fb::Status m_status;
};

} // namespace quill
