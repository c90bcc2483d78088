#pragma once

// Thin ownership and status helpers over the Firebird OO API. The one place that knows
// the API's lifetime rules:
//  - reference-counted interfaces (attachment, transaction, statement, result set, blob,
//    metadata) are released with release(); disposable ones (parameter-block builders,
//    status) are disposed;
//  - a successful detach(), commit(), rollback(), free() or close() also releases the
//    interface, so after one of those succeeds the pointer must be dropped, never
//    released again (use finish() below); when it fails the interface is still ours.

#include "DbError.h"

#include <firebird/Interface.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace quill::fb {

Firebird::IMaster *master();
Firebird::IUtil *util();
Firebird::IProvider *provider();

struct Releaser
{
    template <class T> void operator()(T *p) const noexcept
    {
        if (!p)
            return;
        if constexpr (requires { p->release(); })
            p->release();
        else
            p->dispose();
    }
};
template <class T> using Ref = std::unique_ptr<T, Releaser>;

class Status;

// The status an engine call is given. A call that fails throws DbError as soon as it returns,
// before the next call can clear what it left: every call through it is checked, one by one,
// and a failure is never lost behind the calls made after it.
class CheckedStatus : public Firebird::BaseStatusWrapper<CheckedStatus>
{
public:
    CheckedStatus(Firebird::IStatus *status, Status &owner) : BaseStatusWrapper(status), m_owner(owner) {}
    // Called by the API's templates after every call.
    static void checkException(CheckedStatus *status);

private:
    Status &m_owner;
};

// A status object for the engine calls of one owner (an attachment, a statement, an action).
//  - get(): for every call. A failure throws DbError, everything copied out of the status, the
//    context() named in it.
//  - unchecked(): only for a call whose failure the caller deals with at once (a clean-up that
//    may fail, a fetch that ends its cursor); the caller then looks at failed() and takes the
//    error or clears it.
class Status
{
public:
    explicit Status(QString context = {});
    ~Status();
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    CheckedStatus *get() { return &m_checked; }
    Firebird::CheckStatusWrapper *unchecked() { return &m_unchecked; }

    // Whether the last unchecked() call failed.
    bool failed() const;
    // The error the last unchecked() call left, as an exception object, and clears the status.
    DbError takeError();
    void clear();

    // The SQL text or operation the errors of the calls are about.
    const QString &context() const { return m_context; }
    void setContext(QString context) { m_context = std::move(context); }
    // Names the operation of the calls made while it lives; the earlier context comes back after.
    class During
    {
    public:
        During(Status &status, QString context);
        ~During();
        During(const During &) = delete;
        During &operator=(const During &) = delete;

    private:
        Status &m_status;
        QString m_previous;
    };

    // Sees every error the status hands out, before it is thrown (and may add to it).
    void setObserver(std::function<void(DbError &)> observer);

private:
    friend class CheckedStatus;
    DbError errorOf(const Firebird::IStatus &wrapper);

    Firebird::IStatus *m_status;
    CheckedStatus m_checked;
    Firebird::CheckStatusWrapper m_unchecked;
    QString m_context;
    std::function<void(DbError &)> m_observer;
};

// The engine catches SIGINT and SIGTERM itself and would shut its attachments down under
// the program's feet. With a handler installed, it leaves them alone and calls onSignal
// instead (from the engine's own thread), so the program can end the usual way: close its
// windows, commit and detach. Should the engine refuse the handler, its words go to the log
// and the program works on, the signals handled by the engine.
void installSignalHandler(std::function<void()> onSignal);

// Builds a DbError from an error vector.
DbError errorFromVector(const intptr_t *vector, const QString &context);

// The parameter block a builder holds, copied.
QByteArray bufferOf(Firebird::IXpbBuilder *builder, Status &status);

// Runs a call that releases the interface on success (detach, commit, free, close...).
// On success the owning pointer lets go without releasing; on failure it keeps it and throws.
template <class T, class Call> void finish(Ref<T> &ref, Status &status, Call call, const QString &context)
{
    if (!ref)
        return;
    const Status::During during(status, context);
    call(ref.get(), status.get());
    (void)ref.release();
}

} // namespace quill::fb
