/*
 * Turns the connection section of an ini file into settings and keeps server passwords in the
 * system's key store. Reading runs in stages: the encoding, the section names, the keys of the
 * section, then the values a server needs. Each later stage relies on the earlier ones having
 * found nothing wrong. The first refusal is the one reported, and it replaces the settings with
 * default ones. The password is not read from the file: it is passed in when the settings become a
 * server description, and stored through jobs that are waited for.
 */
#include "uConnectionSettings.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QSettings>
#include <QStringDecoder>

#include <algorithm>
#include <vector>

#include <qt6keychain/keychain.h>

namespace {

// All three password jobs use this name; with another one, passwords stored earlier would no
// longer be found.
const QString kService = QStringLiteral("Quillmoret");

// Runs a store job to its end in a loop of its own.
void finish(QKeychain::Job &job)
{
    // The thread's other events are still handled while this loop waits, so the calling code can
    // be entered again. Automatic deletion is off because the callers keep the job on their stack
    // and read its error after the loop ends.
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.setAutoDelete(false);
    job.start();
    loop.exec();
}

} // namespace

namespace {

const QString kSection = QStringLiteral("Database");
// The keys of the section, as the documentation spells them; read without regard to case.
const QStringList kKeys = {QStringLiteral("Mode"),     QStringLiteral("Host"), QStringLiteral("Port"),
                           QStringLiteral("Database"), QStringLiteral("User"), QStringLiteral("LockTimeout")};

// Edits (insertions, deletions, substitutions, swaps of neighbours) from a to b.
int editDistance(const QString &a, const QString &b)
{
    // d[x][y] is the distance between the first x characters of a and the first y of b; the extra
    // row and column stand for the empty beginnings.
    std::vector<std::vector<int>> d(size_t(a.size()) + 1, std::vector<int>(size_t(b.size()) + 1));
    for (qsizetype i = 0; i <= a.size(); ++i)
        d[size_t(i)][0] = int(i);
    for (qsizetype j = 0; j <= b.size(); ++j)
        d[0][size_t(j)] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i)
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const size_t x = size_t(i), y = size_t(j);
            // The swap case below looks two characters back: "databaes" against "database" has
            // distance 0 after six characters, so the swapped ending costs 1 instead of two
            // substitutions.
            d[x][y] = std::min({d[x - 1][y] + 1, d[x][y - 1] + 1, d[x - 1][y - 1] + (a[i - 1] != b[j - 1])});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[x][y] = std::min(d[x][y], d[x - 2][y - 2] + 1);
        }
    return d[size_t(a.size())][size_t(b.size())];
}

// A section meant as [Database] but spelled otherwise ("[Databse]", "[Database ]",
// "[Database.server]"); the other sections of the file (window placements) are far from it.
bool looksLikeDatabase(const QString &group)
{
    const QString name = group.trimmed().toLower();
    // True for the correct name as well, so read compares with kSection first.
    return name.startsWith(u"database") || editDistance(name, QStringLiteral("database")) <= 2;
}

// The file as QSettings would read it: UTF-8 (with or without its mark) or plain ASCII.
// A text of another encoding would read as keys nobody wrote.
QString encodingProblem(const QString &iniFile)
{
    QFile file(iniFile);
    // A file that cannot be opened, a missing one included, is no encoding problem; read then
    // finds no section and gives the default settings without an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The zero byte reveals UTF-16 without a mark, where every ASCII character carries one.
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff") || bytes.contains('\0'))
        return QStringLiteral("Файл %1 сохранен в кодировке UTF-16; сохраните его в кодировке UTF-8.")
            .arg(QDir::toNativeSeparators(iniFile));
    // The decoder converts only when its result becomes a QString, so the discarded conversion is
    // needed before hasError can tell anything.
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(bytes));
    if (utf8.hasError())
        return QStringLiteral("Файл %1 сохранен не в кодировке UTF-8; сохраните его в кодировке UTF-8.")
            .arg(QDir::toNativeSeparators(iniFile));
    return {};
}

} // namespace

TConnectionSettings TConnectionSettings::read(const QString &iniFile, QString *error)
{
    TConnectionSettings s;
    QString refusal;
    // Later refusals change nothing, so the loops below may go on after one.
    const auto refuse = [&](const QString &why) {
        if (refusal.isEmpty())
            refusal = QStringLiteral("В файле %1 %2").arg(QDir::toNativeSeparators(iniFile), why);
    };
    const auto give = [&](const TConnectionSettings &out) {
        if (error)
            *error = refusal;
        return refusal.isEmpty() ? out : TConnectionSettings();
    };
    if (const QString problem = encodingProblem(iniFile); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return s;
    }

    QSettings ini(iniFile, QSettings::IniFormat);
    // Keys of ours outside any section ([General]) were meant for [Database].
    for (const QString &key : ini.childKeys())
        for (const QString &known : kKeys)
            if (key.compare(known, Qt::CaseInsensitive) == 0)
                refuse(QStringLiteral("ключ %1 записан вне раздела [%2].").arg(key, kSection));
    QString section;
    for (const QString &group : ini.childGroups()) {
        if (group.compare(kSection, Qt::CaseInsensitive) == 0) {
            if (!section.isEmpty())
                refuse(
                    QStringLiteral("раздел [%1] указан дважды ([%2] и [%3]).").arg(kSection, section, group));
            // The spelling found in the file is kept, because beginGroup needs it where group
            // names are case-sensitive.
            section = group;
        } else if (looksLikeDatabase(group)) {
            refuse(QStringLiteral("неизвестный раздел [%1]; параметры подключения задаются в разделе [%2].")
                       .arg(group, kSection));
        }
    }
    if (section.isEmpty() || !refusal.isEmpty())
        return give(s);

    // The section's values by the keys' documented spelling.
    ini.beginGroup(section);
    for (const QString &group : ini.childGroups())
        refuse(QStringLiteral("раздел [%1] содержит неизвестный подраздел «%2».").arg(kSection, group));
    QHash<QString, QString> values;
    for (const QString &key : ini.childKeys()) {
        // Values are stored under the spelling in kKeys, so "HOST" and "host" meet in one entry
        // and count as a duplicate.
        const auto known = std::find_if(kKeys.begin(), kKeys.end(), [&](const QString &k) {
            return key.trimmed().compare(k, Qt::CaseInsensitive) == 0;
        });
        if (known == kKeys.end()) {
            refuse(QStringLiteral("раздел [%1] содержит неизвестный ключ %2 (допустимы: %3).")
                       .arg(kSection, key, kKeys.join(QStringLiteral(", "))));
            continue;
        }
        if (values.contains(*known))
            refuse(QStringLiteral("ключ %1 раздела [%2] указан дважды.").arg(*known, kSection));
        // A value with a comma reads as a list; it is put together again as written.
        values.insert(*known, ini.value(key).toStringList().join(u',').trimmed());
    }
    ini.endGroup();
    if (!refusal.isEmpty())
        return give(s);

    // The default applies only when the key is absent: an empty "Mode=" is refused as unknown. In
    // embedded mode the other values are not checked.
    const QString mode = values.value(QStringLiteral("Mode"), QStringLiteral("embedded")).toLower();
    if (mode == u"embedded")
        return give(s);
    if (mode != u"server") {
        refuse(QStringLiteral("раздел [%1]: неизвестный режим Mode=%2 (допустимы embedded и server).")
                   .arg(kSection, values.value(QStringLiteral("Mode"))));
        return give(s);
    }
    s.server = true;
    s.host = values.value(QStringLiteral("Host"));
    s.database = values.value(QStringLiteral("Database"));
    s.user = values.value(QStringLiteral("User"));
    QStringList missing;
    if (s.host.isEmpty())
        missing << QStringLiteral("Host");
    if (s.database.isEmpty())
        missing << QStringLiteral("Database");
    if (s.user.isEmpty())
        missing << QStringLiteral("User");
    // Without a Port key ok stays true and the default port is tested. "abc" fails the conversion,
    // 70000 the range.
    bool ok = true;
    if (values.contains(QStringLiteral("Port")))
        s.port = values.value(QStringLiteral("Port")).toInt(&ok);
    if (!ok || s.port <= 0 || s.port > 65535)
        missing << QStringLiteral("Port");
    if (values.contains(QStringLiteral("LockTimeout"))) {
        const int timeout = values.value(QStringLiteral("LockTimeout")).toInt(&ok);
        // Zero is accepted; negative or non-numeric text is reported.
        if (ok && timeout >= 0)
            s.lockTimeout = timeout;
        else
            missing << QStringLiteral("LockTimeout");
    }
    if (!missing.isEmpty())
        refuse(QStringLiteral("раздел [%1]: не заданы или неверны параметры подключения к серверу: %2.")
                   .arg(kSection, missing.join(QStringLiteral(", "))));
    return give(s);
}

quill::Database::Server TConnectionSettings::serverFor(const QString &password) const
{
    quill::Database::Server out;
    out.host = host;
    out.port = port;
    out.database = database;
    out.user = user;
    out.password = password;
    out.lockTimeout = lockTimeout;
    return out;
}

// For example "clerk@srv:3050/shop": a change to any of the four values leads to a different
// stored password.
QString TConnectionSettings::secretKey() const
{
    return QStringLiteral("%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

namespace PasswordStore {

// Every error, a missing entry included, gives nullopt; a stored empty password is returned as an
// empty string.
std::optional<QString> load(const QString &key)
{
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(key);
    finish(job);
    if (job.error() != QKeychain::NoError)
        return std::nullopt;
    return job.textData();
}

bool save(const QString &key, const QString &password)
{
    QKeychain::WritePasswordJob job(kService);
    job.setKey(key);
    job.setTextData(password);
    finish(job);
    return job.error() == QKeychain::NoError;
}

// The job's error is not passed on, so the caller cannot tell whether an entry was removed.
void forget(const QString &key)
{
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(key);
    finish(job);
}

} // namespace PasswordStore
