#pragma once

#include <QString>
#include <QStringList>

namespace quill::test {

// What a word processor reads in a document: LibreOffice converts it to plain text, every
// paragraph and every table cell on a line of its own. Each test program converts with a
// LibreOffice profile of its own, so programs running side by side do not share one.
// Returns the lines; on failure (no soffice, a file it cannot read) the error is put in
// *error and the list is empty.
QStringList documentLines(const QString &path, QString *error);
// Converts the document with LibreOffice's filter ("rtf", "pdf", "txt:Text (encoded):UTF8")
// into outDir; returns the new file's path, or an empty one with *error set.
QString convertDocument(const QString &path, const QString &filter, const QString &outDir, QString *error);

} // namespace quill::test
