#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace quill {

// A statement with its ":NAME" parameters turned into "?" markers, the form the engine
// prepares. positions[i] is the upper-cased name bound to the i-th marker; a name used twice
// appears twice. Markers inside literals, quoted text and comments are left alone.
struct NamedSql
{
    QString sql;
    QStringList positions;
    QStringList names() const; // distinct names, in order of first use
};

NamedSql parseNamedParameters(QStringView sql);

} // namespace quill
