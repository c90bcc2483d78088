#include "FbApi.h"

#include "Cp1251.h"

#include <ibase.h>

#include <QDir>
#include <QStringList>

#include <cstring>
#include <utility>

#include <vector>

namespace quill::fb {

using namespace Firebird;

IMaster *master()
{
    static IMaster *m = fb_get_master_interface();
    return m;
}

IUtil *util()
{
    static IUtil *u = master()->getUtilInterface();
    return u;
}

IProvider *provider()
{
    // The dispatcher: a path without a host name is served in-process by the embedded
    // engine plugin. Kept for the whole run; the engine shuts down at process exit.
    static IProvider *p = [] {
        // The engine reads FIREBIRD_LOCK once, at its start, and needs the folder to exist.
        const QString lock = qEnvironmentVariable("FIREBIRD_LOCK");
        if (!lock.isEmpty())
            QDir().mkpath(lock);
        return master()->getDispatcher();
    }();
    return p;
}

void CheckedStatus::checkException(CheckedStatus *status)
{
    if (status->dirty && (status->getState() & IStatus::STATE_ERRORS))
        throw status->m_owner.errorOf(*status);
}

Status::Status(QString context)
    : m_status(master()->getStatus()), m_checked(m_status, *this), m_unchecked(m_status),
      m_context(std::move(context))
{
}

Status::~Status()
{
    m_status->dispose();
}

bool Status::failed() const
{
    return (m_unchecked.getState() & IStatus::STATE_ERRORS) != 0;
}

void Status::clear()
{
    m_checked.clearException();
    m_unchecked.clearException();
}

DbError Status::takeError()
{
    return errorOf(m_unchecked);
}

DbError Status::errorOf(const IStatus &wrapper)
{
    DbError error = errorFromVector(wrapper.getErrors(), m_context);
    clear();
    if (m_observer)
        m_observer(error);
    return error;
}

void Status::setObserver(std::function<void(DbError &)> observer)
{
    m_observer = std::move(observer);
}

Status::During::During(Status &status, QString context)
    : m_status(status), m_previous(std::exchange(status.m_context, std::move(context)))
{
}

Status::During::~During()
{
    m_status.m_context = std::move(m_previous);
}

QByteArray bufferOf(IXpbBuilder *builder, Status &status)
{
    const unsigned length = builder->getBufferLength(status.get());
    const unsigned char *data = builder->getBuffer(status.get());
    return QByteArray(reinterpret_cast<const char *>(data), int(length));
}

namespace {

std::function<void()> &signalHandler()
{
    static std::function<void()> handler;
    return handler;
}

int onEngineShutdown(const int reason, const int, void *)
{
    if (reason != fb_shutrsn_signal || !signalHandler())
        return 0;
    signalHandler()();
    return 1; // non-zero: the engine keeps its attachments; the program ends them itself
}

} // namespace

void installSignalHandler(std::function<void()> onSignal)
{
    signalHandler() = std::move(onSignal);
    ISC_STATUS_ARRAY status = {};
    // Refused, the engine keeps its own handling of the signals; the program works on, and the
    // refusal is told to whoever reads its output.
    if (fb_shutdown_callback(status, onEngineShutdown, fb_shut_confirmation, nullptr) != 0)
        qWarning("%s", qPrintable(errorFromVector(status, QStringLiteral("shutdown callback")).message()));
}

namespace {

QString decodeArg(const char *s)
{
    return s ? cp1251::decode(s, qsizetype(strlen(s))) : QString();
}

} // namespace

DbError errorFromVector(const intptr_t *vector, const QString &context)
{
    // Copy the vector's strings before anything else touches the status.
    long firstCode = 0;
    bool lost = false;
    bool neverConnected = false;
    QString sqlState;
    QString exceptionName;
    QString exceptionText;
    bool afterExcept = false;
    int stringsAfterExcept = 0;
    int osError = 0;

    for (const intptr_t *p = vector; p && *p != isc_arg_end;) {
        const intptr_t tag = *p++;
        switch (tag) {
        case isc_arg_gds: {
            const long code = long(*p++);
            if (!firstCode)
                firstCode = code;
            lost = lost || DbError::codeNamesLostConnection(code);
            neverConnected = neverConnected || DbError::codeNamesConnectFailure(code);
            if (code == isc_except || code == isc_except2)
                afterExcept = true;
            break;
        }
        case isc_arg_string:
        case isc_arg_interpreted: {
            const QString text = decodeArg(reinterpret_cast<const char *>(*p++));
            if (afterExcept) {
                // isc_except2 carries the exception's name, then isc_random its message.
                if (stringsAfterExcept == 0)
                    exceptionName = text;
                else if (stringsAfterExcept == 1)
                    exceptionText = text;
                ++stringsAfterExcept;
            }
            break;
        }
        case isc_arg_sql_state:
            sqlState = decodeArg(reinterpret_cast<const char *>(*p++));
            break;
        case isc_arg_cstring:
            p += 2;
            break;
        case isc_arg_unix:
            if (!osError)
                osError = int(*p);
            ++p;
            break;
        default: // isc_arg_number, isc_arg_warning and the rest carry one value
            ++p;
            break;
        }
    }

    // The formatted text, in the engine's words; stored exception messages are CP1251 bytes.
    std::vector<char> buffer(8192);
    IStatus *raw = master()->getStatus();
    raw->setErrors(vector);
    const unsigned length = util()->formatStatus(buffer.data(), unsigned(buffer.size()), raw);
    raw->dispose();
    QString message = cp1251::decode(buffer.data(), qsizetype(std::min<size_t>(length, buffer.size())));
    while (message.endsWith(u'\n'))
        message.chop(1);

    const long sqlCode = long(isc_sqlcode(vector));
    if (sqlState.isEmpty()) {
        char state[FB_SQLSTATE_SIZE] = {};
        fb_sqlstate(state, vector);
        sqlState = QString::fromLatin1(state);
    }

    DbError error(DbError::Kind::Engine, message, context);
    error.setEngineDetails(firstCode, sqlCode, sqlState, exceptionName, exceptionText);
    error.setOsError(osError);
    if (lost && !neverConnected)
        error.setNamesLostConnection();
    return error;
}

} // namespace quill::fb
