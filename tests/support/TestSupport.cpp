#include "TestSupport.h"
#include "TestMain.h"

#include "uDataDM.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace quill::test {

Sandbox::Sandbox()
{
    if (!m_dir.isValid())
        qFatal("cannot create a temporary folder");
}

EmptyDatabase::EmptyDatabase() : m_path(m_sandbox.filePath(QStringLiteral("test.fdb")))
{
    Database::createFile(m_path, Database::CreateOptions{false});
    m_db.attach(m_path);
}

namespace {

QByteArray resource(const char *name)
{
    QFile f(QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

QString provisionedTemplate(const QByteArray &updateScript)
{
    static QHash<QByteArray, QString> cached;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(resource(":/db/schema.sql"));
    hash.addData(resource(":/db/procedures.sql"));
    // The version a new database is stamped with is the number of steps carried.
    for (const auto &step : quill::DatabaseUpgrade::carriedSteps())
        hash.addData(step.name.toUtf8());
    hash.addData(updateScript);
    const QByteArray key = hash.result().toHex().left(16);
    if (const auto it = cached.constFind(key); it != cached.constEnd())
        return *it;

    const QString folder = QStringLiteral(QUILL_TEST_TEMPLATE_DIR);
    QDir().mkpath(folder);
    const QString path = folder + u'/' + QString::fromLatin1(key) + QStringLiteral(".fdb");
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock())
        qFatal("cannot lock the template database");
    if (!QFileInfo::exists(path)) {
        Sandbox sandbox;
        const QString program = sandbox.filePath(QStringLiteral("program"));
        if (!updateScript.isEmpty()) {
            QDir().mkpath(program);
            QFile out(program + QStringLiteral("/script_update.txt"));
            if (!out.open(QIODevice::WriteOnly) || out.write(updateScript) != updateScript.size())
                qFatal("cannot write the override script");
        }
        RecordedMessages messages;
        {
            TDataDM::Options options;
            options.arguments = QStringList{};
            options.programFolder = program;
            options.dataLocation = sandbox.path();
            options.forcedWrites = false;
            TDataDM dm(options);
            if (!dm.isConnected() || messages.count() != 0) {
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
        const QString built = sandbox.path() + QStringLiteral("/Quillmoret/db/database.fdb");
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
    QFile::remove(target);
    if (!QFile::copy(provisionedTemplate(), target))
        qFatal("cannot copy the template database");
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

RecordedMessages::RecordedMessages()
{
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

void prepareTestProcess()
{
    if (qEnvironmentVariableIsSet("QUILL_TEST_SANDBOX"))
        return;
    // Started by hand: a sandbox of its own for the whole run, so that nothing touches the
    // user's home, data or the engine's shared lock folder.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quill-test-XXXXXX"));
    if (!dir.isValid()) {
        std::fputs("cannot create a sandbox folder; run the tests through ctest (make test)\n", stderr);
        std::exit(2);
    }
    const QByteArray root = QFile::encodeName(dir.path());
    qputenv("QUILL_TEST_SANDBOX", root);
    qputenv("HOME", root);
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("FIREBIRD_LOCK", root + "/lock");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::fprintf(stderr, "not started by ctest: running in the sandbox %s\n", root.constData());
}

void installFailingPresenter()
{
    errors::setPresenter([](errors::Severity severity, const QString &text) {
        const QString what = (severity == errors::Severity::Fatal ? QStringLiteral("fatal message shown: ")
                                                                  : QStringLiteral("error message shown: ")) +
                             text;
        QTest::qFail(qPrintable(what), __FILE__, __LINE__);
    });
}

Program::Program(const QString &executable, const Sandbox &home, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("FIREBIRD_LOCK"), home.filePath(QStringLiteral("lock")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUILL_TRACE_STARTUP"), QStringLiteral("1"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(executable, arguments);
}

Program::~Program()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

void Program::signal(int number)
{
    ::kill(pid_t(m_process.processId()), number);
}

bool Program::waitForLine(const QByteArray &line, int timeoutMs, QByteArrayList *before)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        while (m_process.canReadLine()) {
            const QByteArray read = m_process.readLine().trimmed();
            if (read == line)
                return true;
            if (before)
                before->append(read);
        }
        if (deadline.hasExpired() ||
            !m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
    }
}

bool Program::endsWith(int code, int timeoutMs)
{
    return m_process.waitForFinished(timeoutMs) && m_process.exitStatus() == QProcess::NormalExit &&
           m_process.exitCode() == code;
}

} // namespace quill::test
