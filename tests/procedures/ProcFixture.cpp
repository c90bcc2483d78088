/*
 * Gives the procedure tests a private database to work on and the checks they share. ProcDb copies
 * the provisioned template file and runs statements on the copy, while TemplateDataModule starts
 * the whole data module on such a copy. The free functions read the engine's system tables to
 * describe a procedure's parameters, and the verify functions compare these with what the datasets
 * of the data module expect. Those checks use the Qt Test macros, which on failure return only
 * from the helper, so a caller that must stop has to ask QTest::currentTestFailed().
 */
#include "ProcFixture.h"

#include "ColumnProtocol.h"
#include "Dataset.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QtGlobal>

#include <algorithm>

namespace quill::test {

// The path is made from the sandbox, which works because m_sandbox is declared before m_path. m_db
// is declared last and so is destroyed first, before the folder that holds its file.
ProcDb::ProcDb() : m_path(m_sandbox.filePath(QStringLiteral("procedures.fdb")))
{
    if (!QFile::copy(provisionedTemplate(), m_path))
        qFatal("cannot copy the template database");
    // QFile::copy carries the source's permissions over, so a read-only template would give a copy
    // the engine can't write to.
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
    // A procedure that returns no values at all also gives 0, the same as a NULL.
    return out.isEmpty() ? 0 : out.first().toInt();
}

QList<QVariantList> ProcDb::select(const QString &sql, const QVariantList &params)
{
    return m_db.query(sql, params);
}

QVariant ProcDb::scalar(const QString &sql, const QVariantList &params)
{
    const auto rows = m_db.query(sql, params);
    // No row and a NULL value both come back as a null QVariant, so a test can't tell them apart
    // here; count() turns both into 0.
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

int ProcDb::exec(const QString &sql, const QVariantList &params)
{
    const QVariantList out = m_db.execute(sql, params);
    return out.isEmpty() ? 0 : out.first().toInt();
}

QDateTime ProcDb::engineNow()
{
    // rdb$database always holds exactly one row, so the select gives one value.
    return scalar(QStringLiteral("select current_timestamp from rdb$database")).toDateTime();
}

QList<int> ProcDb::ids(const QString &sql, const QVariantList &params)
{
    QList<int> out;
    for (const auto &row : m_db.query(sql, params))
        out.append(row.value(0).toInt());
    // Sorting frees the tests from the order of the select. Duplicates stay, and a NULL counts as
    // 0.
    std::sort(out.begin(), out.end());
    return out;
}

// Only DbError is caught; another exception passes through to the test. An empty result means that
// fn ran to its end.
std::optional<DbError> failure(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const DbError &e) {
        return e;
    }
    return std::nullopt;
}

// Positions count from 0, and a key outside 0 to n-1 is ignored. For example, nulls(3, {{1, 5}})
// gives NULL, 5, NULL, since QHash::value returns an empty QVariant for a key it lacks.
QVariantList nulls(int n, const QHash<int, QVariant> &set)
{
    QVariantList out;
    for (int i = 0; i < n; ++i)
        out.append(set.value(i));
    return out;
}

TemplateDataModule::TemplateDataModule()
{
    // The template has to be in place before the data module is made, so that it starts on an
    // existing file.
    installTemplate(m_sandbox.path());
    TDataDM::Options o;
    o.programFolder = m_sandbox.filePath(QStringLiteral("program"));
    o.dataLocation = m_sandbox.path();
    m_dm = std::make_unique<TDataDM>(o);
    if (!m_dm->isConnected())
        qFatal("the data module did not connect to the template's copy");
}

// The length matters for the two text types only: 37 with 32 gives VARCHAR(32). An unlisted code
// such as 99 gives TYPE99, so a signature that doesn't match shows the number.
QString fieldTypeName(int fieldType, int length)
{
    switch (fieldType) {
    case 8:
        return QStringLiteral("INTEGER");
    case 10:
        return QStringLiteral("FLOAT");
    case 27:
        return QStringLiteral("DOUBLE PRECISION");
    case 35:
        return QStringLiteral("TIMESTAMP");
    case 37:
        return QStringLiteral("VARCHAR(%1)").arg(length);
    case 14:
        return QStringLiteral("CHAR(%1)").arg(length);
    default:
        return QStringLiteral("TYPE%1").arg(fieldType);
    }
}

QList<ProcParam> procedureParams(Database &db, const QString &procedure, int kind)
{
    QList<ProcParam> out;
    // The engine stores unquoted names in upper case, hence toUpper(), and pads them with blanks,
    // hence trimmed() below. The character length is NULL for types that aren't text and becomes
    // 0.
    const auto rows = db.query(
        QStringLiteral(
            "select p.rdb$parameter_name, f.rdb$field_type, f.rdb$character_length"
            " from rdb$procedure_parameters p join rdb$fields f on f.rdb$field_name = p.rdb$field_source"
            " where p.rdb$procedure_name = ? and p.rdb$parameter_type = ? order by p.rdb$parameter_number"),
        {procedure.toUpper(), kind});
    for (const auto &r : rows)
        out.append({r[0].toString().trimmed(), r[1].toInt(), r[2].toInt()});
    return out;
}

QString procedureSignature(Database &db, const QString &procedure)
{
    // Existence is asked first, because a missing procedure and one without parameters both give
    // empty lists, and the latter must read "() -> ()".
    if (db.query(QStringLiteral("select 1 from rdb$procedures where rdb$procedure_name = ?"),
                 {procedure.toUpper()})
            .isEmpty())
        return QStringLiteral("missing");
    auto side = [&](int kind) {
        QStringList parts;
        for (const ProcParam &p : procedureParams(db, procedure, kind))
            parts.append(p.name + u' ' + p.type());
        return parts.join(QStringLiteral(", "));
    };
    return u'(' + side(0) + QStringLiteral(") -> (") + side(1) + u')';
}

void verifyDatasetsBindTheirProcedures(TDataDM &dm, const QStringList &datasets, ParamNames names)
{
    static const QRegularExpression from(QStringLiteral("from\\s+(\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (const QString &name : datasets) {
        Dataset *ds = dm.dataset(name);
        QVERIFY2(ds, qPrintable(name));
        // The first word after "from" is the procedure the dataset selects from. If nothing
        // matches, the name is empty, no result columns are found and the check below fails.
        const QString procedure = from.match(ds->selectSql()).captured(1);
        QStringList inputs;
        for (const ProcParam &p : procedureParams(dm.pFIBDatabaseMain, procedure, 0))
            inputs.append(p.name);
        QStringList named;
        for (const QString &p : ds->paramNames())
            named.append(p.toUpper());
        QVERIFY2(!procedureParams(dm.pFIBDatabaseMain, procedure, 1).isEmpty(), qPrintable(procedure));
        // Inputs come in parameter order, so the list comparison checks both names and positions;
        // with Any, only the counts must agree.
        const bool binds = names == ParamNames::Same ? named == inputs : named.size() == inputs.size();
        QVERIFY2(binds, qPrintable(name + QStringLiteral(": ") + named.join(u',') + QStringLiteral(" / ") +
                                   inputs.join(u',')));
    }
}

void verifyLookupsResolve(TDataDM &dm, const QString &dataset)
{
    Dataset *ds = dm.dataset(dataset);
    QVERIFY2(ds && ds->isOpen() && ds->fieldCount() > 0, qPrintable(dataset));
    for (const Column &c : ds->fields()) {
        if (!c.name.contains(u"_LKP_"))
            continue;
        // For IDMARK_LKP_MARK_F_MARKNAME, the list of the token MARK must exist and have the
        // columns MARKNAME and ID.
        const quill::ui::LookupRef lookup = quill::ui::parseLookup(c.name.toUpper());
        const QString where = dataset + QStringLiteral(": ") + c.name;
        QVERIFY2(lookup.isValid() && !lookup.key.isEmpty(), qPrintable(where));
        Dataset *list = dm.dataset(lookup.datasetName());
        QVERIFY2(list, qPrintable(where));
        // Both names must lead to the very same object, not to two datasets with equal contents.
        QVERIFY2(dm.dataSource(lookup.dataSourceName()) == list, qPrintable(where));
        // The fields are checked on an open list. A list opened here stays open, so later columns
        // that use it find it ready.
        if (!list->isOpen())
            list->open();
        QVERIFY2(list->hasField(lookup.field), qPrintable(where));
        QVERIFY2(list->hasField(u"ID"), qPrintable(where));
    }
}

} // namespace quill::test
