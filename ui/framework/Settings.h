#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

// The settings file "quillmoret.ini" of grid-column and card-label captions. It is looked up
// beside the program (QCoreApplication::applicationDirPath()) first, then in the installed
// data folder (see programDataFile). The program only reads it; writeSection exists for
// preparing it and writes the file beside the program (or the override of tests).
namespace quill::ui::settings {

// The program's read-only files (this settings file, the templates/ folder): the first of
// the places that holds the entry named: beside the program (the build tree), the data folder
// share/quillmoret/ next to the program's bin/ wherever the installed tree lies (a package
// unpacked elsewhere too), then <prefix>/share/quillmoret/ of the prefix the build was
// configured for. Empty when none holds it.
QString programDataFile(const QString &name);
// The data folder of an installed program beside its bin/ folder (where the entries are
// expected when no place holds them).
QString installedDataFolder();

QString fileName(); // "quillmoret.ini"
// The file that is read: the first of the two places that holds one; the one beside the
// program when neither does.
QString filePath();
// Points every lookup at one file (an empty path restores the normal lookup); for tests.
void setFilePathOverride(const QString &path);

// Every key of a section with its value ("[DiscountFM.frmDiscount]", DFROM=...).
QHash<QString, QString> readSection(const QString &section);
void writeSection(const QString &section, const QHash<QString, QString> &values);

// The user's own choices that a window offers again next time ("Print/Output"): kept in
// quill.ini of the user's folder (the data module's UserIniFolder), beside the placement of the
// windows, never in the program's settings file above.
QVariant userValue(const QString &key, const QVariant &fallback = {});
void setUserValue(const QString &key, const QVariant &value);

} // namespace quill::ui::settings
