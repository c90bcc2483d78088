#include "ProcFixture.h"

#include <QFile>
#include <QtGlobal>

#include <algorithm>

namespace quill::test {

ProcDb::ProcDb() : m_path(m_sandbox.filePath(QStringLiteral("procedures.fdb")))
{
    if (!QFile::copy(provisionedTemplate(), m_path))
        qFatal("cannot copy the template database");
    QFile(m_path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_db.attach(m_path);
}

QVariantList ProcDb::call(const QString &procedure, const QVariantList &args)
{
    return m_db.executeProcedure(procedure, args);
}

int ProcDb::callId(const QString &procedure, const QVariantList &args)
{
    const QVariantList out = call(procedure, args);
    return out.isEmpty() ? 0 : out.first().toInt();
}

QList<QVariantList> ProcDb::select(const QString &sql, const QVariantList &params)
{
    return m_db.query(sql, params);
}

QVariant ProcDb::scalar(const QString &sql, const QVariantList &params)
{
    const auto rows = m_db.query(sql, params);
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

int ProcDb::exec(const QString &sql, const QVariantList &params)
{
    const QVariantList out = m_db.execute(sql, params);
    return out.isEmpty() ? 0 : out.first().toInt();
}

QList<int> ProcDb::ids(const QString &sql, const QVariantList &params)
{
    QList<int> out;
    for (const auto &row : m_db.query(sql, params))
        out.append(row.value(0).toInt());
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<DbError> failure(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const DbError &e) {
        return e;
    }
    return std::nullopt;
}

QVariantList nulls(int n)
{
    QVariantList out;
    for (int i = 0; i < n; ++i)
        out.append(QVariant());
    return out;
}

} // namespace quill::test
