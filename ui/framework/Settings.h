#pragma once

#include <QHash>
#include <QRect>
#include <QString>
#include <QVariant>

class QWidget;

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

// The user's own file "quill.ini" in the application-data folder (the data module's
// UserIniFolder; without a data module the standard one): window placements, the currency
// texts and the state of every grid's columns. Unlike the file above, the program writes it.
QString userFilePath();
// A value of a group of the user's file; the default when it holds none.
QVariant userValue(const QString &group, const QString &key, const QVariant &fallback = {});
// Writes the values into the group, replacing what it held (other groups keep theirs).
void setUserValues(const QString &group, const QVariantHash &values, bool replaceGroup = false);

// The one rule for a stored window placement: the rectangle moved into area where it juts out
// of it, and shrunk to the area where it is larger, so that a window always opens whole on
// today's screen (another screen size, a screen gone, a placement left by "Мозаикой" in a
// larger window). A placement that fits is given back unchanged.
QRect fitIntoArea(const QRect &stored, const QRect &area);
// The work area of a top-level window's placement: the available geometry of the screen that
// holds the rectangle's centre, else of the screen it overlaps most, else of the primary one.
QRect screenAreaFor(const QRect &placement);
// A top-level window's stored frame placement (saveGeometry) given back and brought whole onto
// a screen of today.
void restoreWindowGeometry(QWidget *window, const QByteArray &geometry);

} // namespace quill::ui::settings
