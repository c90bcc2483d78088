#include "ScriptRunner.h"

#include "Cp1251.h"
#include "Database.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace quill {

QString ScriptRunner::decodeFile(const QByteArray &bytes)
{
    // Stateless makes a multi-byte sequence cut off at the end of the data an error as well, so
    // such a file also falls back to CP1251.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return cp1251::decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

bool ScriptRunner::loadFile(const QString &path)
{
    m_source = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    m_script = decodeFile(file.readAll());
    return true;
}

bool ScriptRunner::execute()
{
    m_failure.reset();
    m_executed = 0;
    const QList<ScriptStatement> statements = splitScript(m_script);
    for (const ScriptStatement &s : statements) {
        try {
            runStatement(s);
        } catch (const DbError &e) {
            m_failure = Failure{s.number, s.line, s.text, e};
            if (m_oneTransaction)
                m_db.rollback();
            else
                commitRan();
            return false;
        }
        ++m_executed;
    }
    if (!m_oneTransaction)
        commitRan();
    return true;
}

void ScriptRunner::runStatement(const ScriptStatement &s)
{
    switch (s.kind) {
    case ScriptStatement::Kind::Commit:
    case ScriptStatement::Kind::Rollback:
        if (m_oneTransaction)
            throw DbError(DbError::Kind::Usage,
                          QStringLiteral("Скрипт выполняется одной транзакцией: COMMIT и ROLLBACK в нем "
                                         "недопустимы"),
                          s.text);
        if (s.kind == ScriptStatement::Kind::Commit)
            m_db.commit();
        else
            m_db.rollback();
        break;
    case ScriptStatement::Kind::SetSqlDialect:
        if (s.argument.trimmed() != QString::number(Database::kDialect))
            throw DbError(DbError::Kind::Usage,
                          QStringLiteral("Поддерживается только диалект SQL %1").arg(Database::kDialect),
                          s.text);
        break;
    case ScriptStatement::Kind::SetNames:
    case ScriptStatement::Kind::IsqlSetting:
        // The texts already are QStrings; the attachment's character set does the rest.
        break;
    case ScriptStatement::Kind::Sql: {
        // Each script statement is unique: prepared, run and dropped, never cached.
        Statement stmt(m_db, s.text);
        if (stmt.isSelect()) {
            stmt.open();
            stmt.close();
        } else {
            stmt.execute();
        }
        // Automatic DDL commit: later statements see the objects at once.
        if (stmt.type() == isc_info_sql_stmt_ddl && !m_oneTransaction)
            m_db.commit();
        break;
    }
    }
}

QString ScriptRunner::failureText() const
{
    if (!m_failure)
        return {};
    QString engine = m_failure->error.message();
    engine.replace(u'\n', QStringLiteral("\r\n"));
    const QString script =
        m_source.isEmpty() ? QStringLiteral("Скрипт") : QStringLiteral("Скрипт «%1»").arg(m_source);
    if (m_failure->number == 0) // the closing commit
        return QStringLiteral("%1: не удалось подтвердить выполненное.\r\n%2").arg(script, engine);
    return QStringLiteral("%1: ошибка в операторе № %2 (строка %3).\r\n%4")
        .arg(script)
        .arg(m_failure->number)
        .arg(m_failure->line)
        .arg(engine);
}

void ScriptRunner::commitRan()
{
    // Whatever ran is kept, also when the run stopped at a failure.
    try {
        m_db.commit();
    } catch (const DbError &e) {
        if (!m_failure)
            m_failure = Failure{0, 0, QString(), e};
    }
}

} // namespace quill
