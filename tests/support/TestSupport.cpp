/*
 * Makes the databases and the error display that data-level tests rely on. provisionedTemplate
 * lets a data module build a database in a throwaway sandbox and stores the file under a name
 * derived from the scripts' content; installTemplate copies that file to where a data module looks
 * for its own. Both message helpers work by replacing the one presenter of the error display:
 * RecordedMessages holds it for its lifetime and then puts back what it found, while
 * installFailingPresenter leaves its own in place.
 */
#include "TestSupport.h"
#include "TestMain.h"

#include "uDataDM.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QTest>

namespace quill::test {

namespace {

QByteArray resource(const char *name)
{
    QFile f(QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

QString provisionedTemplate(const QByteArray &updateScript)
{
    // Saves hashing's result from another trip through the file lock: within one process each key
    // is locked and looked up on disk once.
    static QHash<QByteArray, QString> cached;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(resource(":/db/schema.sql"));
    hash.addData(resource(":/db/procedures.sql"));
    // The version a new database is stamped with is the number of steps carried.
    for (const auto &step : quill::DatabaseUpgrade::carriedSteps())
        hash.addData(step.name.toUtf8());
    hash.addData(updateScript);
    // Sixteen hex digits are the first 8 bytes of the digest. The key becomes the file name, so a
    // changed script leads to a new file instead of a stale template.
    const QByteArray key = hash.result().toHex().left(16);
    if (const auto it = cached.constFind(key); it != cached.constEnd())
        return *it;

    const QString folder = QStringLiteral(QUILL_TEST_TEMPLATE_DIR);
    QDir().mkpath(folder);
    const QString path = folder + u'/' + QString::fromLatin1(key) + QStringLiteral(".fdb");
    QLockFile lock(path + QStringLiteral(".lock"));
    // By default a lock older than 30 seconds may count as stale; zero turns that age limit off,
    // so a slow provisioning is not taken over by a second process.
    lock.setStaleLockTime(0);
    if (!lock.lock())
        qFatal("cannot lock the template database");
    // Looked up only under the lock: a process that waited for another to build the template finds
    // it here and skips the work.
    if (!QFileInfo::exists(path)) {
        Sandbox sandbox;
        const QString program = sandbox.filePath(QStringLiteral("program"));
        if (!updateScript.isEmpty()) {
            QDir().mkpath(program);
            QFile out(program + QStringLiteral("/script_update.txt"));
            if (!out.open(QIODevice::WriteOnly) || out.write(updateScript) != updateScript.size())
                qFatal("cannot write the override script");
        }
        // Replaces the presenter before the data module exists, so a provisioning error ends up in
        // the fatal text below, not in the running test's failure.
        RecordedMessages messages;
        {
            TDataDM::Options options;
            options.arguments = QStringList{};
            options.programFolder = program;
            options.dataLocation = sandbox.path();
            options.forcedWrites = false;
            TDataDM dm(options);
            if (!dm.isConnected() || messages.count() != 0) {
                // The last of the three runners that has a failure supplies the text; it stays
                // empty when none has.
                QString failure;
                for (const auto *runner : {&dm.ScriptTables, &dm.ScriptProcedures, &dm.ScriptUpdater})
                    if (const auto &f = runner->failure())
                        failure = QStringLiteral("statement %1, line %2: %3")
                                      .arg(f->number)
                                      .arg(f->line)
                                      .arg(f->error.message());
                qFatal("cannot provision the template database: %s %s",
                       qPrintable(messages.texts().join(u'\n')), qPrintable(failure));
            }
        }
        errors::resetTermination();
        // The data module is destroyed by now, as its block has ended, so the file is copied after
        // its connection is gone.
        const QString built = sandbox.path() + QStringLiteral("/Quillmoret/db/database.fdb");
        // The rename makes the template appear under its final name only when fully copied, which
        // the existence check above depends on.
        if (!QFile::copy(built, path + QStringLiteral(".tmp")) ||
            !QFile::rename(path + QStringLiteral(".tmp"), path))
            qFatal("cannot store the template database");
    }
    cached.insert(key, path);
    return path;
}

QString installTemplate(const QString &dataLocation)
{
    const QString folder = dataLocation + QStringLiteral("/Quillmoret/db");
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/database.fdb");
    // QFile::copy refuses to overwrite, so an earlier database has to go first.
    QFile::remove(target);
    if (!QFile::copy(provisionedTemplate(), target))
        qFatal("cannot copy the template database");
    // A copy inherits the template's permissions; the database must be writable whatever those
    // are.
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

RecordedMessages::RecordedMessages()
{
    // The presenter captures this, so the object must stay in place while installed, and nested
    // recorders must end in reverse order.
    m_previous = errors::setPresenter([this](errors::Severity severity, const QString &text) {
        m_messages.append({severity, text});
    });
}

RecordedMessages::~RecordedMessages()
{
    errors::setPresenter(std::move(m_previous));
}

QStringList RecordedMessages::texts() const
{
    QStringList out;
    for (const auto &m : m_messages)
        out.append(m.second);
    return out;
}

void installFailingPresenter()
{
    errors::setPresenter([](errors::Severity severity, const QString &text) {
        const QString what = (severity == errors::Severity::Fatal ? QStringLiteral("fatal message shown: ")
                                                                  : QStringLiteral("error message shown: ")) +
                             text;
        // qFail marks the test as failed but does not leave the test function, and the location
        // reported is this one, not the caller's.
        QTest::qFail(qPrintable(what), __FILE__, __LINE__);
    });
}

} // namespace quill::test
