/*
 * Rewrites named parameters as positional markers in one left-to-right pass. Each branch of the
 * loop consumes a whole construct, copies or replaces it, and moves i past it, so a colon inside a
 * literal or comment is never tested as a parameter.
 */
#include "SqlParams.h"

namespace quill {

namespace {

bool isNameStart(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'$';
}

} // namespace

QStringList NamedSql::names() const
{
    QStringList out;
    for (const QString &n : positions)
        if (!out.contains(n))
            out.append(n);
    return out;
}

NamedSql parseNamedParameters(QStringView sql)
{
    NamedSql out;
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // A doubled quote belongs to the text, so 'it''s :x' is copied as one piece. Without a
        // closing quote the rest of the statement is copied.
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = std::min(j + 1, n);
            out.sql += sql.mid(i, j - i);
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype j = sql.indexOf(u'\n', i);
            j = j < 0 ? n : j;
            out.sql += sql.mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(u"*/", i + 2);
            j = j < 0 ? n : j + 2;
            out.sql += sql.mid(i, j - i);
            i = j;
        } else if (c == u':' && i + 1 < n && isNameStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            // Upper-casing makes :id and :ID one name: "a = :id or b = :ID" gives two markers, the
            // positions ID and ID, and one entry from names().
            out.positions.append(sql.mid(i + 1, j - i - 1).toString().toUpper());
            out.sql += u'?';
            i = j;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

} // namespace quill
