#include "TestSupport.h"

#include "uDataDM.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTest>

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

QByteArray scriptsDigest()
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const char *res : {":/db/schema.sql", ":/db/procedures.sql"}) {
        QFile f(QString::fromLatin1(res));
        if (f.open(QIODevice::ReadOnly))
            hash.addData(f.readAll());
    }
    return hash.result().toHex().left(16);
}

} // namespace

QString provisionedTemplate()
{
    static QString cached;
    if (!cached.isEmpty())
        return cached;

    const QString folder = QStringLiteral(QUILL_TEST_TEMPLATE_DIR);
    QDir().mkpath(folder);
    const QString path = folder + u'/' + QString::fromLatin1(scriptsDigest()) + QStringLiteral(".fdb");
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock())
        qFatal("cannot lock the template database");
    if (!QFileInfo::exists(path)) {
        Sandbox sandbox;
        RecordedMessages messages;
        {
            TDataDM::Options options;
            options.arguments = QStringList{};
            options.programFolder = sandbox.filePath(QStringLiteral("program"));
            options.dataLocation = sandbox.path();
            options.forcedWrites = false;
            TDataDM dm(options);
            if (!dm.isConnected() || messages.count() != 0)
                qFatal("cannot provision the template database: %s", qPrintable(messages.texts().join(u'\n')));
        }
        errors::resetTermination();
        const QString built = sandbox.path() + QStringLiteral("/Quillmoret/db/database.fdb");
        if (!QFile::copy(built, path + QStringLiteral(".tmp")) ||
            !QFile::rename(path + QStringLiteral(".tmp"), path))
            qFatal("cannot store the template database");
    }
    cached = path;
    return cached;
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
    m_previous = errors::setPresenter(
        [this](errors::Severity severity, const QString &text) { m_messages.append({severity, text}); });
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

} // namespace quill::test
