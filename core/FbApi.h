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

// A status object for one sequence of calls. check() throws DbError when the last call
// failed, copying everything out of the status first, then clears it for the next call.
class Status
{
public:
    Status();
    ~Status();
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    Firebird::CheckStatusWrapper *get() { return &m_wrapper; }

    bool failed() const;
    void check(const QString &context = {});
    // The error the last call left, as an exception object, and clears the status.
    DbError takeError(const QString &context = {});
    void clear();
    // Sees every error check() and takeError() hand out, before it is thrown (and may add to it).
    void setObserver(std::function<void(DbError &)> observer);

private:
    Firebird::IStatus *m_status;
    Firebird::CheckStatusWrapper m_wrapper;
    std::function<void(DbError &)> m_observer;
};

// The engine catches SIGINT and SIGTERM itself and would shut its attachments down under
// the program's feet. With a handler installed, it leaves them alone and calls onSignal
// instead (from the engine's own thread), so the program can end the usual way: close its
// windows, commit and detach.
void installSignalHandler(std::function<void()> onSignal);

// Builds a DbError from an error vector.
DbError errorFromVector(const intptr_t *vector, const QString &context);

// Runs a call that releases the interface on success (detach, commit, free, close...).
// On success the owning pointer lets go without releasing; on failure it keeps it and throws.
template <class T, class Call> void finish(Ref<T> &ref, Status &status, Call call, const QString &context)
{
    if (!ref)
        return;
    call(ref.get(), status.get());
    if (status.failed()) {
        status.check(context);
    }
    (void)ref.release();
}

} // namespace quill::fb
