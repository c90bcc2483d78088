#pragma once

#include "Database.h"
#include "DbError.h"
#include "TestSupport.h"
#include "ValueText.h"
#include "uDataDM.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace quill::test {

// A NULL for a procedure parameter or an expected value.
inline QVariant null()
{
    return QVariant();
}

// A copy of the provisioned template (schema and procedure scripts), attached, for one test
// case: cases never see each other's rows.
class ProcDb
{
public:
    ProcDb();
    Database &db() { return m_db; }
    QString path() const { return m_path; }

    // "execute procedure" with positional values; its output values.
    QVariantList call(const QString &procedure, const QVariantList &args = {});
    // The first output value of call(), as an integer (0 for NULL).
    int callId(const QString &procedure, const QVariantList &args = {});
    QList<QVariantList> select(const QString &sql, const QVariantList &params = {});
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    int count(const QString &sql, const QVariantList &params = {}) { return scalar(sql, params).toInt(); }
    // A statement with "?" parameters; an INSERT ... RETURNING ID gives that ID.
    int exec(const QString &sql, const QVariantList &params = {});
    // The first column of every row of a select, as integers, sorted.
    QList<int> ids(const QString &sql, const QVariantList &params = {});
    // The engine's clock as a statement started now sees it (what the triggers stamp with),
    // so that a stamp is checked to lie between two readings, never against a duration.
    QDateTime engineNow();

private:
    Sandbox m_sandbox;
    QString m_path;
    Database m_db;
};

// A data module started on a copy of the provisioned template in a sandbox of its own (the
// program's start on an existing file), with the error display recorded.
class TemplateDataModule
{
public:
    TemplateDataModule();
    TDataDM &dm() { return *m_dm; }
    Database &db() { return m_dm->pFIBDatabaseMain; }
    RecordedMessages &messages() { return m_messages; }

private:
    Sandbox m_sandbox;
    RecordedMessages m_messages;
    std::unique_ptr<TDataDM> m_dm;
};

// "INTEGER", "VARCHAR(32)", ... for a field type of the system tables.
QString fieldTypeName(int fieldType, int length);

// A parameter of a stored procedure as the system tables describe it.
struct ProcParam
{
    QString name;
    int fieldType = 0;
    int length = 0;
    QString type() const { return fieldTypeName(fieldType, length); }
};
// Inputs (kind 0) or outputs (kind 1) of a procedure, in order.
QList<ProcParam> procedureParams(Database &db, const QString &procedure, int kind);
// "(NAME TYPE, ...) -> (NAME TYPE, ...)", or "missing" when there is no such procedure.
QString procedureSignature(Database &db, const QString &procedure);

// For each named dataset of the data module: its select's procedure has result columns and
// takes as many parameters as the dataset names (they travel by position); with Same,
// under the same names in the same order.
enum class ParamNames
{
    Same,
    Any
};
void verifyDatasetsBindTheirProcedures(TDataDM &dm, const QStringList &datasets, ParamNames names);
// For an open dataset: every lookup column of the column-name protocol finds its list (the
// data module's sp{TOKEN}Open, also as ds{TOKEN}Open) and the list has the shown field and
// ID, or the grid would drop the column and the card's Edit call would lose a value.
void verifyLookupsResolve(TDataDM &dm, const QString &dataset);

// The database error fn throws, if any.
std::optional<DbError> failure(const std::function<void()> &fn);

// The argument list of n NULLs; with set, those positions hold the given values.
QVariantList nulls(int n, const QHash<int, QVariant> &set = {});

// "?, ?, ..." for n parameters.
inline QString marks(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out.append(QStringLiteral("?"));
    return out.join(QStringLiteral(", "));
}

inline QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// Values compare as a card would show them: NULL with NULL, numbers as numbers (equal to a
// billionth of their size, so a kopeck lost on any amount is a difference), dates as dates,
// texts as texts.
inline bool sameValue(const QVariant &a, const QVariant &b)
{
    return quill::sameValue(a, b, 1e-9);
}

inline QString describe(const QVariantList &row)
{
    QStringList out;
    for (const QVariant &v : row)
        out.append(v.isNull() ? QStringLiteral("NULL") : v.toString());
    return out.join(QStringLiteral(" | "));
}

} // namespace quill::test

// Checks that the call is refused with the named exception and its exact message.
#define QVERIFY_REFUSED(call, name, text)                                                                    \
    do {                                                                                                     \
        const auto refusal_ = quill::test::failure([&] { call; });                                           \
        QVERIFY2(refusal_.has_value(), "the call was not refused");                                          \
        QCOMPARE(refusal_->exceptionName(), QString(name));                                                  \
        QCOMPARE(refusal_->exceptionText(), QString(text));                                                  \
    } while (false)

// Compares two rows value by value with sameValue, naming both on a mismatch.
#define QCOMPARE_ROW(actual, expected)                                                                       \
    do {                                                                                                     \
        const QVariantList a_ = (actual);                                                                    \
        const QVariantList e_ = (expected);                                                                  \
        bool same_ = a_.size() == e_.size();                                                                 \
        for (qsizetype i_ = 0; same_ && i_ < a_.size(); ++i_)                                                \
            same_ = quill::test::sameValue(a_[i_], e_[i_]);                                                  \
        QVERIFY2(same_, qPrintable(QStringLiteral("\n got:  ") + quill::test::describe(a_) +                 \
                                   QStringLiteral("\n want: ") + quill::test::describe(e_)));                \
    } while (false)
