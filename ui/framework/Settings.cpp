#include "Settings.h"

#include "uDataDM.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace quill::ui::settings {

namespace {

QString &overridePath()
{
    static QString path;
    return path;
}

QString programFolder()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

QString besideProgram()
{
    return QDir(programFolder()).filePath(fileName());
}

// The file is plain INI in UTF-8: "[section]" lines, "key=value" lines, comments starting
// with ";" or "#". A value is everything after the first "=", trimmed, so captions may hold
// commas, per cent signs and quotes; a value in double quotes loses them.
QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.split(u'\n');
}

bool isSection(const QString &line, QString *name)
{
    if (!line.startsWith(u'[') || !line.endsWith(u']'))
        return false;
    *name = line.mid(1, line.size() - 2).trimmed();
    return true;
}

bool isEntry(const QString &line, QString *key, QString *value)
{
    if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
        return false;
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0)
        return false;
    *key = line.left(eq).trimmed();
    QString v = line.mid(eq + 1).trimmed();
    if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"'))
        v = v.mid(1, v.size() - 2);
    *value = v;
    return !key->isEmpty();
}

// The sections of the file as last parsed, kept while the file stays as it was (same size and
// modification time): a window's frames and cards read their captions without reading the
// file again.
struct Parsed
{
    QString path;
    QDateTime modified;
    qint64 size = -1;
    QHash<QString, QHash<QString, QString>> sections;
};

Parsed &parsed()
{
    static Parsed p;
    return p;
}

const QHash<QString, QHash<QString, QString>> &sectionsOf(const QString &path)
{
    Parsed &p = parsed();
    const QFileInfo info(path);
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    const qint64 size = info.exists() ? info.size() : -1;
    if (p.path == path && p.modified == modified && p.size == size)
        return p.sections;
    p = Parsed{path, modified, size, {}};
    QString current, key, value;
    QHash<QString, QString> *section = nullptr;
    for (const QString &raw : readLines(path)) {
        const QString line = raw.trimmed();
        if (isSection(line, &current))
            section = &p.sections[current];
        else if (section && isEntry(line, &key, &value))
            section->insert(key, value);
    }
    return p.sections;
}

QString userFile()
{
    return DataDM ? DataDM->UserIniFolder + QStringLiteral("quill.ini")
                  : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/Quillmoret/quill.ini");
}

} // namespace

QString installedDataFolder()
{
    return QDir::cleanPath(QDir(programFolder()).filePath(QStringLiteral(QUILL_INSTALL_DATA_RELATIVE)));
}

QString programDataFile(const QString &name)
{
    const QString places[] = {programFolder(), installedDataFolder(), QStringLiteral(QUILL_INSTALL_DATA_DIR)};
    for (const QString &place : places) {
        const QString path = QDir(place).filePath(name);
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

QString fileName()
{
    return QStringLiteral("quillmoret.ini");
}

QString filePath()
{
    if (!overridePath().isEmpty())
        return overridePath();
    const QString found = programDataFile(fileName());
    return found.isEmpty() ? besideProgram() : found;
}

void setFilePathOverride(const QString &path)
{
    overridePath() = path;
}

QHash<QString, QString> readSection(const QString &section)
{
    return sectionsOf(filePath()).value(section);
}

void writeSection(const QString &section, const QHash<QString, QString> &values)
{
    const QString path = overridePath().isEmpty() ? besideProgram() : overridePath();
    QStringList lines = readLines(path);
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    QHash<QString, QString> pending = values;
    qsizetype sectionEnd = -1; // after the section's last entry
    bool inside = false;
    QString current, key, value;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (isSection(line, &current)) {
            inside = current == section;
            if (inside)
                sectionEnd = i + 1;
        } else if (inside && isEntry(line, &key, &value)) {
            if (pending.contains(key))
                lines[i] = key + u'=' + pending.take(key);
            sectionEnd = i + 1;
        }
    }
    QStringList added;
    QStringList keys = pending.keys();
    keys.sort();
    for (const QString &k : keys)
        added.append(k + u'=' + pending.value(k));
    if (sectionEnd < 0) {
        if (!lines.isEmpty())
            lines.append(QString());
        lines.append(u'[' + section + u']');
        lines.append(added);
    } else {
        for (qsizetype i = 0; i < added.size(); ++i)
            lines.insert(sectionEnd + i, added[i]);
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write((lines.join(u'\n') + u'\n').toUtf8());
    f.commit();
    // A write within the same second and of the same size is read anew too.
    parsed() = Parsed{};
}

QVariant userValue(const QString &key, const QVariant &fallback)
{
    return QSettings(userFile(), QSettings::IniFormat).value(key, fallback);
}

void setUserValue(const QString &key, const QVariant &value)
{
    QDir().mkpath(QFileInfo(userFile()).path());
    QSettings(userFile(), QSettings::IniFormat).setValue(key, value);
}

} // namespace quill::ui::settings
