/*
 * Serves two INI files and fits saved window positions to the screens. The program's file is
 * parsed here: readSection goes through a cache of the last parsed file, while writeSection edits
 * the file's lines in place, so comments and order survive, and then drops the cache. The user's
 * file is left to QSettings. The path override and the cache are function-local statics without a
 * lock, so calls belong on one thread.
 */
#include "Settings.h"

#include "uDataDM.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

#include "uDataDM.h"

namespace quill::ui::settings {

namespace {

QString &overridePath()
{
    static QString path;
    return path;
}

// applicationDirPath needs an application object; before one exists the current folder stands in.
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
    // A byte order mark left in the text would stand before the first "[", and isSection would
    // miss that section.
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
    // Rejects a line without "=" (-1) and one that starts with it (0), which has no key.
    if (eq <= 0)
        return false;
    *key = line.left(eq).trimmed();
    QString v = line.mid(eq + 1).trimmed();
    // The size test keeps a lone quote from counting as both ends. For a = "x=1" the first "="
    // splits off the key a, and the five characters "x=1" become x=1.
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

// The reference points into the cache and holds until a call with another path, a changed file or
// a write replaces the contents; readSection therefore returns a copy.
const QHash<QString, QHash<QString, QString>> &sectionsOf(const QString &path)
{
    Parsed &p = parsed();
    const QFileInfo info(path);
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    // A missing file is remembered with size -1, which no existing file has, so its later creation
    // is noticed.
    const qint64 size = info.exists() ? info.size() : -1;
    if (p.path == path && p.modified == modified && p.size == size)
        return p.sections;
    p = Parsed{path, modified, size, {}};
    QString current, key, value;
    // Points into p.sections, whose insertions may move its values. That is harmless here because
    // the one insertion, at a section line, also sets the pointer anew. Entries before the first
    // section find it null and are skipped.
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

} // namespace

QString installedDataFolder()
{
    return QDir::cleanPath(QDir(programFolder()).filePath(QStringLiteral(QUILL_INSTALL_DATA_RELATIVE)));
}

QString programDataFile(const QString &name)
{
    // The order is the precedence: a file beside the program hides one of the same name in the
    // data folders.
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
    // Writes to the override or beside the program, never to a data folder; the program's folder
    // is also the first place filePath searches.
    const QString path = overridePath().isEmpty() ? besideProgram() : overridePath();
    QStringList lines = readLines(path);
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    // Entries found in the file are taken out of pending as they are replaced, so what remains
    // after the loop are the keys to add.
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
            // Moves only past entries, so new keys land before trailing blanks and comments. With
            // "[a]", "x=1", "", "[b]" and the values x=2, y=3 for a, it goes from 1 to 2, and
            // "y=3" is inserted at index 2, above the blank line.
            sectionEnd = i + 1;
        }
    }
    QStringList added;
    QStringList keys = pending.keys();
    // The order of a QHash is arbitrary; sorting makes the added lines come out the same on every
    // run.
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
    // QSaveFile writes to a temporary file and replaces the target on commit, so an interrupted
    // write leaves the old settings whole.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write((lines.join(u'\n') + u'\n').toUtf8());
    f.commit();
    // A write within the same second and of the same size is read anew too.
    parsed() = Parsed{};
}

QString userFilePath()
{
    // The folder is joined without a separator, so UserIniFolder has to end with one.
    if (DataDM && !DataDM->UserIniFolder.isEmpty())
        return DataDM->UserIniFolder + QStringLiteral("quill.ini");
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Quillmoret/quill.ini");
}

QVariant userValue(const QString &group, const QString &key, const QVariant &fallback)
{
    const QSettings ini(userFilePath(), QSettings::IniFormat);
    return ini.value(group + u'/' + key, fallback);
}

void setUserValues(const QString &group, const QVariantHash &values, bool replaceGroup)
{
    const QString path = userFilePath();
    QDir().mkpath(QFileInfo(path).path());
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(group);
    // An empty key inside a group removes that group's entries, including those not in values.
    if (replaceGroup)
        ini.remove(QString());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ini.setValue(it.key(), it.value());
    ini.endGroup();
}

QRect fitIntoArea(const QRect &stored, const QRect &area)
{
    if (!stored.isValid() || !area.isValid())
        return stored;
    // The size is cut first, so that the moves below can bring the whole rectangle inside. An
    // 800x600 rectangle at (1900, 100) in a 1920x1080 area at (0, 0) has its right edge at 2699;
    // moving that to 1919 puts the left one at 1120.
    QRect r(stored.topLeft(), stored.size().boundedTo(area.size()));
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

// Prefers the screen under the centre, then the one with the largest overlap, then the primary
// one. With no screen at all it returns an invalid rectangle, which makes fitIntoArea leave the
// placement alone.
QRect screenAreaFor(const QRect &placement)
{
    if (QScreen *at = QGuiApplication::screenAt(placement.center()))
        return at->availableGeometry();
    QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(placement);
        const qint64 area = qint64(common.width()) * common.height();
        if (common.isValid() && area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best)
        best = QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect();
}

void restoreWindowGeometry(QWidget *window, const QByteArray &geometry)
{
    if (!window || geometry.isEmpty() || !window->restoreGeometry(geometry))
        return;
    if (window->isMaximized() || window->isFullScreen())
        return;
    // The frame's rectangle is what must lie on the screen; the client area follows it.
    const QRect frame = window->frameGeometry();
    const QRect fitted = fitIntoArea(frame, screenAreaFor(frame));
    if (fitted == frame)
        return;
    // resize takes the client size while move places the frame, hence the subtraction. A frame of
    // 816x639 around a client of 800x600 has margins of 16x39; fitted to 716x639, the client
    // becomes 700x600.
    const QSize margins = frame.size() - window->geometry().size();
    window->resize(fitted.size() - margins);
    window->move(fitted.topLeft());
}

} // namespace quill::ui::settings
