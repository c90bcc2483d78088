// Upgrading a shop's database: a database the first release built (its scripts are kept in
// release-1/, run through the program's own script runner) is upgraded by the data module's
// start and compared with a database provisioned from today's scripts, object by object of
// the engine's metadata and row by row; and the refusals and cut-offs of an upgrade.

#include "Backup.h"
#include "DatabaseUpgrade.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "uDataDM.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

using quill::Database;
using quill::DatabaseUpgrade;
using quill::DbError;
using quill::ScriptRunner;
using quill::test::RecordedMessages;
using quill::test::Sandbox;

namespace {

const QString kRelease = QStringLiteral(QUILL_UPGRADE_FIXTURE);

// Every object of a database's metadata, by a key that names it the same way in any database
// (engine-made names such as RDB$PRIMARY12 or INTEG_40 are replaced by what they stand for),
// and its description.
using Metadata = QMap<QString, QString>;

// Rows of every table: table -> ID -> column -> value as text.
using Row = QMap<QString, QString>;
using Rows = QMap<QString, QMap<int, Row>>;

QString text(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.metaType() == QMetaType::fromType<QDateTime>())
        return v.toDateTime().toString(Qt::ISODateWithMs);
    return v.toString();
}

QString typeName(int code)
{
    static const QMap<int, QString> names{
        {7, QStringLiteral("SMALLINT")},   {8, QStringLiteral("INTEGER")},  {10, QStringLiteral("FLOAT")},
        {12, QStringLiteral("DATE")},      {13, QStringLiteral("TIME")},    {14, QStringLiteral("CHAR")},
        {16, QStringLiteral("BIGINT")},    {23, QStringLiteral("BOOLEAN")}, {27, QStringLiteral("DOUBLE")},
        {35, QStringLiteral("TIMESTAMP")}, {37, QStringLiteral("VARCHAR")}, {261, QStringLiteral("BLOB")}};
    return names.value(code, QString::number(code));
}

// The description of a domain's type, from rdb$fields columns in this order: type, sub-type,
// length in characters, scale, precision, character set, collation.
QString typeOf(const QVariantList &r, int from)
{
    QString t = typeName(r[from].toInt());
    if (!r[from + 1].isNull() && r[from + 1].toInt() != 0)
        t += QStringLiteral(" SUB_TYPE %1").arg(r[from + 1].toInt());
    if (!r[from + 2].isNull())
        t += QStringLiteral("(%1)").arg(r[from + 2].toInt());
    if (r[from + 3].toInt() != 0)
        t += QStringLiteral(" SCALE %1").arg(r[from + 3].toInt());
    if (r[from + 4].toInt() != 0)
        t += QStringLiteral(" PRECISION %1").arg(r[from + 4].toInt());
    if (!r[from + 5].isNull())
        t += QStringLiteral(" CHARSET %1").arg(r[from + 5].toInt());
    if (!r[from + 6].isNull() && r[from + 6].toInt() != 0)
        t += QStringLiteral(" COLLATION %1").arg(r[from + 6].toInt());
    return t;
}

// The kinds of object rdb$dependencies names.
QString objectType(int code)
{
    static const QMap<int, QString> names{
        {0, QStringLiteral("table")},     {1, QStringLiteral("view")},      {2, QStringLiteral("trigger")},
        {3, QStringLiteral("computed")},  {4, QStringLiteral("check")},     {5, QStringLiteral("procedure")},
        {7, QStringLiteral("exception")}, {9, QStringLiteral("field")},     {14, QStringLiteral("generator")},
        {15, QStringLiteral("function")}, {17, QStringLiteral("collation")}};
    return names.value(code, QString::number(code));
}

QString trimmed(const QVariant &v)
{
    return v.toString().trimmed();
}

bool engineNamed(const QString &name)
{
    return name.startsWith(u"RDB$") || name.startsWith(u"INTEG_");
}

Metadata metadataOf(Database &db)
{
    Metadata m;
    const auto rows = [&](const char *sql) { return db.query(QString::fromLatin1(sql)); };

    for (const auto &r : rows("select rdb$character_set_name from rdb$database"))
        m.insert(QStringLiteral("database character set"), trimmed(r[0]));
    for (const auto &r : rows("select mon$sql_dialect from mon$database"))
        m.insert(QStringLiteral("database dialect"), text(r[0]));

    for (const auto &r : rows("select rdb$relation_name, coalesce(rdb$relation_type, 0), rdb$view_source "
                              "from rdb$relations where coalesce(rdb$system_flag, 0) = 0"))
        m.insert(QStringLiteral("table ") + trimmed(r[0]),
                 QStringLiteral("type %1, view %2").arg(text(r[1]), text(r[2])));

    for (const auto &r :
         rows("select rf.rdb$relation_name, rf.rdb$field_name, rf.rdb$field_position, f.rdb$field_type, "
              "f.rdb$field_sub_type, f.rdb$character_length, f.rdb$field_scale, f.rdb$field_precision, "
              "f.rdb$character_set_id, coalesce(rf.rdb$collation_id, f.rdb$collation_id), "
              "coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0), "
              "coalesce(rf.rdb$default_source, f.rdb$default_source), f.rdb$computed_source, "
              "rf.rdb$field_source "
              "from rdb$relation_fields rf "
              "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
              "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
              "where coalesce(r.rdb$system_flag, 0) = 0")) {
        const QString domain = trimmed(r[13]);
        m.insert(QStringLiteral("column %1.%2").arg(trimmed(r[0]), trimmed(r[1])),
                 QStringLiteral("position %1, %2, %3, default %4, computed %5%6")
                     .arg(text(r[2]), typeOf(r, 3),
                          r[10].toInt() ? QStringLiteral("NOT NULL") : QStringLiteral("NULL"), text(r[11]),
                          text(r[12]),
                          engineNamed(domain) ? QString() : QStringLiteral(", domain ") + domain));
    }

    for (const auto &r :
         rows("select rdb$field_name, rdb$field_type, rdb$field_sub_type, rdb$character_length, "
              "rdb$field_scale, rdb$field_precision, rdb$character_set_id, rdb$collation_id, "
              "rdb$null_flag, rdb$default_source, rdb$validation_source from rdb$fields "
              "where coalesce(rdb$system_flag, 0) = 0 and rdb$field_name not starting with "
              "'RDB$'"))
        m.insert(QStringLiteral("domain ") + trimmed(r[0]),
                 QStringLiteral("%1, null flag %2, default %3, check %4")
                     .arg(typeOf(r, 1), text(r[8]), text(r[9]), text(r[10])));

    // Indices by their fields; one an engine named (a key's) is keyed by its table and fields.
    QMap<QString, QString> indexFields; // index name -> "TABLE (F1, F2)"
    for (const auto &r : rows("select i.rdb$index_name, i.rdb$relation_name, "
                              "(select list(trim(s.rdb$field_name), ', ') from (select s.rdb$field_name "
                              "from rdb$index_segments s where s.rdb$index_name = i.rdb$index_name "
                              "order by s.rdb$field_position) s) "
                              "from rdb$indices i join rdb$relations r on r.rdb$relation_name = "
                              "i.rdb$relation_name where coalesce(r.rdb$system_flag, 0) = 0"))
        indexFields.insert(trimmed(r[0]), QStringLiteral("%1 (%2)").arg(trimmed(r[1]), text(r[2])));
    const auto indexKey = [&](const QString &name) {
        return engineNamed(name) ? indexFields.value(name) : name;
    };
    for (const auto &r : rows("select i.rdb$index_name, coalesce(i.rdb$unique_flag, 0), "
                              "coalesce(i.rdb$index_type, 0), coalesce(i.rdb$index_inactive, 0), "
                              "i.rdb$expression_source, i.rdb$foreign_key "
                              "from rdb$indices i join rdb$relations r on r.rdb$relation_name = "
                              "i.rdb$relation_name where coalesce(r.rdb$system_flag, 0) = 0")) {
        const QString name = trimmed(r[0]);
        m.insert(QStringLiteral("index ") + indexKey(name),
                 QStringLiteral("on %1, unique %2, descending %3, inactive %4, expression %5, references %6")
                     .arg(indexFields.value(name), text(r[1]), text(r[2]), text(r[3]), text(r[4]),
                          r[5].isNull() ? QStringLiteral("none") : indexFields.value(trimmed(r[5]))));
    }

    for (const auto &r :
         rows("select c.rdb$constraint_name, c.rdb$relation_name, c.rdb$constraint_type, "
              "c.rdb$index_name, f.rdb$update_rule, f.rdb$delete_rule, "
              "(select list(trim(k.rdb$trigger_name), ', ') from rdb$check_constraints k "
              "where k.rdb$constraint_name = c.rdb$constraint_name) "
              "from rdb$relation_constraints c "
              "left join rdb$ref_constraints f on f.rdb$constraint_name = c.rdb$constraint_name "
              "join rdb$relations r on r.rdb$relation_name = c.rdb$relation_name "
              "where coalesce(r.rdb$system_flag, 0) = 0")) {
        const QString name = trimmed(r[0]);
        const QString type = trimmed(r[2]);
        // A NOT NULL constraint names its column where others name their trigger. A CHECK's
        // triggers are named by the engine in the order the checks came (CHECK_n), which an
        // upgrade need not repeat: their sources are compared below, under the constraint's name.
        const QString what = type == u"CHECK" ? QString()
                             : r[3].isNull()  ? text(r[6])
                                              : indexFields.value(trimmed(r[3]));
        const QString key =
            engineNamed(name) ? QStringLiteral("%1 of %2 %3").arg(type, trimmed(r[1]), what) : name;
        m.insert(QStringLiteral("constraint ") + key,
                 QStringLiteral("%1 on %2 %3, update %4, delete %5")
                     .arg(type, trimmed(r[1]), what, trimmed(r[4]), trimmed(r[5])));
    }

    // Check constraints' triggers are the engine's: their source is in the constraint's key.
    for (const auto &r :
         rows("select t.rdb$trigger_name, t.rdb$relation_name, t.rdb$trigger_type, "
              "t.rdb$trigger_sequence, coalesce(t.rdb$trigger_inactive, 0), t.rdb$trigger_source "
              "from rdb$triggers t where coalesce(t.rdb$system_flag, 0) = 0 and not exists "
              "(select * from rdb$check_constraints k where k.rdb$trigger_name = "
              "t.rdb$trigger_name)"))
        m.insert(QStringLiteral("trigger ") + trimmed(r[0]),
                 QStringLiteral("on %1, type %2, position %3, inactive %4, source:\n%5")
                     .arg(trimmed(r[1]), text(r[2]), text(r[3]), text(r[4]), text(r[5])));
    for (const auto &r : rows("select k.rdb$constraint_name, t.rdb$trigger_type, t.rdb$trigger_source "
                              "from rdb$check_constraints k join rdb$triggers t on t.rdb$trigger_name = "
                              "k.rdb$trigger_name"))
        m.insert(QStringLiteral("check ") + trimmed(r[0]) + u' ' + text(r[1]), text(r[2]));

    for (const auto &r :
         rows("select rdb$procedure_name, coalesce(rdb$procedure_type, 0), rdb$procedure_source "
              "from rdb$procedures where coalesce(rdb$system_flag, 0) = 0"))
        m.insert(QStringLiteral("procedure ") + trimmed(r[0]),
                 QStringLiteral("type %1, source:\n%2").arg(text(r[1]), text(r[2])));
    for (const auto &r :
         rows("select p.rdb$procedure_name, p.rdb$parameter_name, p.rdb$parameter_type, "
              "p.rdb$parameter_number, "
              "f.rdb$field_type, f.rdb$field_sub_type, f.rdb$character_length, f.rdb$field_scale, "
              "f.rdb$field_precision, f.rdb$character_set_id, coalesce(p.rdb$collation_id, "
              "f.rdb$collation_id), "
              "coalesce(p.rdb$default_source, f.rdb$default_source), coalesce(p.rdb$null_flag, 0), "
              "coalesce(p.rdb$parameter_mechanism, 0) "
              "from rdb$procedure_parameters p join rdb$fields f on f.rdb$field_name = p.rdb$field_source "
              "where coalesce(p.rdb$system_flag, 0) = 0"))
        m.insert(QStringLiteral("parameter %1.%2").arg(trimmed(r[0]), trimmed(r[1])),
                 QStringLiteral("%1 %2, %3, default %4, not null %5, mechanism %6")
                     .arg(r[2].toInt() ? QStringLiteral("output") : QStringLiteral("input"), text(r[3]),
                          typeOf(r, 4), text(r[11]), text(r[12]), text(r[13])));

    for (const auto &r :
         rows("select rdb$function_name, rdb$function_source, rdb$module_name from rdb$functions "
              "where coalesce(rdb$system_flag, 0) = 0"))
        m.insert(QStringLiteral("function ") + trimmed(r[0]), text(r[1]) + text(r[2]));
    for (const auto &r : rows("select rdb$exception_name, rdb$message from rdb$exceptions "
                              "where coalesce(rdb$system_flag, 0) = 0"))
        m.insert(QStringLiteral("exception ") + trimmed(r[0]), text(r[1]));
    for (const auto &r : rows("select rdb$generator_name, rdb$generator_increment from rdb$generators "
                              "where coalesce(rdb$system_flag, 0) = 0"))
        m.insert(QStringLiteral("generator ") + trimmed(r[0]), QStringLiteral("increment ") + text(r[1]));
    for (const auto &r : rows("select distinct rdb$dependent_name, rdb$dependent_type, rdb$depended_on_name, "
                              "rdb$depended_on_type, rdb$field_name from rdb$dependencies "
                              "where rdb$dependent_name not starting with 'RDB$' "
                              "and rdb$dependent_name not starting with 'CHECK_'"))
        m.insert(QStringLiteral("dependency of %1 %2 on %3 %4%5")
                     .arg(objectType(r[1].toInt()), trimmed(r[0]), objectType(r[3].toInt()), trimmed(r[2]),
                          r[4].isNull() ? QString() : u'.' + trimmed(r[4])),
                 QString());
    return m;
}

// Two descriptions of one object; of a source, the first line that differs.
QString contrast(const QString &upgraded, const QString &provisioned)
{
    const QStringList a = upgraded.split(u'\n');
    const QStringList b = provisioned.split(u'\n');
    if (a.size() == 1 && b.size() == 1)
        return QStringLiteral("\n  upgraded:    %1\n  provisioned: %2").arg(upgraded, provisioned);
    int line = 0;
    while (line < a.size() && line < b.size() && a[line] == b[line])
        ++line;
    const auto at = [line](const QStringList &l) {
        return line < l.size() ? QStringLiteral("«%1»").arg(l[line]) : QStringLiteral("(ends)");
    };
    return QStringLiteral(" at line %1 of its description\n  upgraded:    %2\n  provisioned: %3")
        .arg(line + 1)
        .arg(at(a), at(b));
}

// What differs between two descriptions, one line per object, naming it.
QStringList differences(const Metadata &upgraded, const Metadata &provisioned)
{
    QStringList out;
    for (auto it = provisioned.begin(); it != provisioned.end(); ++it) {
        if (!upgraded.contains(it.key()))
            out << QStringLiteral("missing after the upgrade: %1").arg(it.key());
        else if (upgraded.value(it.key()) != it.value())
            out << QStringLiteral("differs: %1%2")
                       .arg(it.key(), contrast(upgraded.value(it.key()), it.value()));
    }
    for (auto it = upgraded.begin(); it != upgraded.end(); ++it)
        if (!provisioned.contains(it.key()))
            out << QStringLiteral("only after the upgrade: %1").arg(it.key());
    return out;
}

Rows rowsOf(Database &db)
{
    Rows out;
    const auto tables =
        db.query(QStringLiteral("select rdb$relation_name from rdb$relations where "
                                "coalesce(rdb$system_flag, 0) = 0 and rdb$view_source is null"));
    for (const auto &t : tables) {
        const QString table = trimmed(t[0]);
        quill::Statement select(db, QStringLiteral("select * from %1").arg(table));
        const int id = [&] {
            for (int i = 0; i < select.columns().size(); ++i)
                if (select.columns()[i].name == u"ID")
                    return i;
            return -1;
        }();
        select.open();
        QVariantList row(select.columns().size());
        auto &rows = out[table];
        while (select.fetch(row.data())) {
            Row r;
            for (int i = 0; i < row.size(); ++i)
                r.insert(select.columns()[i].name, text(row[i]));
            rows.insert(id < 0 ? int(rows.size()) : row[id].toInt(), r);
        }
    }
    return out;
}

// The columns of a seed row that hold the moment its database was built.
Row withoutMoments(Row row)
{
    for (auto it = row.begin(); it != row.end(); ++it)
        if (it.value().size() >= 19 && QDateTime::fromString(it.value(), Qt::ISODateWithMs).isValid())
            it.value() = QStringLiteral("<moment>");
    return row;
}

QString describe(const Row &row)
{
    QStringList parts;
    for (auto it = row.begin(); it != row.end(); ++it)
        parts << it.key() + u'=' + it.value();
    return parts.join(QStringLiteral(", "));
}

// Every table's generator stands at or above its largest ID, so that the next row a shop
// adds gets an identifier of its own (a seed row a step inserts by its ID moves none).
QStringList generatorsBehind(Database &db)
{
    QStringList out;
    const auto generators = db.query(QStringLiteral(
        "select trim(g.rdb$generator_name) from rdb$generators g where coalesce(g.rdb$system_flag, 0) = 0"));
    for (const auto &g : generators) {
        const QString generator = g[0].toString();
        const QString table = generator == u"GEN_POSITIONS" ? QStringLiteral("POSITS") : generator.mid(4);
        if (!generator.startsWith(u"GEN_") ||
            db.query(QStringLiteral("select count(*) from rdb$relation_fields where rdb$relation_name = ? "
                                    "and rdb$field_name = 'ID'"),
                     {table})
                    .value(0)
                    .value(0)
                    .toInt() == 0)
            continue;
        const auto values = db.query(QStringLiteral("select gen_id(%1, 0), (select max(ID) from %2) from "
                                                    "rdb$database")
                                         .arg(generator, table));
        const qint64 at = values.value(0).value(0).toLongLong();
        const qint64 largest = values.value(0).value(1).toLongLong();
        if (at < largest)
            out << QStringLiteral("generator %1 stands at %2, below the largest ID %3 of %4")
                       .arg(generator)
                       .arg(at)
                       .arg(largest)
                       .arg(table);
    }
    return out;
}

// Tables whose rows the triggers make from the shop's own rows, and that an upgrade fills from
// what the shop has typed: checked by what they give (the cash desk's balance, the plates'
// parts through platePartDifferences, the customers' numbers through
// phoneNumberDifferences), not row by row.
const QStringList kDerivedTables = {QStringLiteral("CASH_MONTH"), QStringLiteral("AUTOREGPART"),
                                    QStringLiteral("CUSTPHONE")};

// The rows of the upgraded database are today's seed rows (those a provisioned database
// has), and every other row the shop's database held before, unchanged in the columns it had.

QStringList rowDifferences(const Rows &before, const Rows &upgraded, const Rows &provisioned)
{
    QStringList out;
    for (auto t = provisioned.begin(); t != provisioned.end(); ++t) {
        if (kDerivedTables.contains(t.key()))
            continue;
        const auto &seeds = t.value();
        const auto &now = upgraded.value(t.key());
        const auto &old = before.value(t.key());
        for (auto r = seeds.begin(); r != seeds.end(); ++r)
            if (!now.contains(r.key()))
                out << QStringLiteral("seed row %1 ID %2 missing after the upgrade")
                           .arg(t.key())
                           .arg(r.key());
            else if (withoutMoments(now.value(r.key())) != withoutMoments(r.value()))
                out << QStringLiteral("seed row %1 ID %2 differs\n  upgraded:    %3\n  provisioned: %4")
                           .arg(t.key())
                           .arg(r.key())
                           .arg(describe(now.value(r.key())), describe(r.value()));
        for (auto r = old.begin(); r != old.end(); ++r) {
            if (seeds.contains(r.key()))
                continue;
            if (!now.contains(r.key())) {
                out << QStringLiteral("row %1 ID %2 lost in the upgrade").arg(t.key()).arg(r.key());
                continue;
            }
            Row kept = now.value(r.key());
            for (auto c = kept.begin(); c != kept.end();)
                c = r.value().contains(c.key()) ? std::next(c) : kept.erase(c);
            if (kept != r.value())
                out << QStringLiteral("row %1 ID %2 changed in the upgrade\n  upgraded: %3\n  before:   %4")
                           .arg(t.key())
                           .arg(r.key())
                           .arg(describe(kept), describe(r.value()));
        }
        for (auto r = now.begin(); r != now.end(); ++r)
            if (!seeds.contains(r.key()) && !old.contains(r.key()) && !kDerivedTables.contains(t.key()))
                out << QStringLiteral("row %1 ID %2 appeared in the upgrade: %3")
                           .arg(t.key())
                           .arg(r.key())
                           .arg(describe(r.value()));
    }
    for (auto t = upgraded.begin(); t != upgraded.end(); ++t)
        if (!provisioned.contains(t.key()))
            out << QStringLiteral("table %1 only after the upgrade").arg(t.key());
    return out;
}

// What a shop has typed into a release database: customers, a vehicle, materials and
// services, a delivery into stock, an order with its lines, a payment, a salary payment,
// a setting, and an order closed with its lines. Through the tables, so that the release's
// triggers compute what they compute.
const char *const kShopData[] = {
    "insert into CUST (CUSTNAME, MOBI_PHONE, ADDRESS, DISCOUNT) values "
    "('Сидоров Пётр Ильич', '+7 900 111-22-33', 'ул. Ленина, 5', 0)",
    "insert into CUST (CUSTNAME, INN, COMMENT) values ('ООО «Ромашка»', '7701234567', 'поставщик')",
    "insert into AUTO (REG, VIN, DRIVE, COLNAME) values ('А123ВС77', 'XTA21099012345678', 'передний', "
    "'белый')",
    "insert into MAT (MATNAME, ARTICUL, SCODE, COST, COMMENT) values ('Масло 5W-40', 'M-540', '1001', 850, "
    "'канистра 4 л')",
    "insert into SERV (SERVNAME, SERVART, HOURS, COST) values ('Замена масла', 'S-01', 1, 1200)",
    "insert into EMPLS (EMPLNAME, PHONES, PERCSERV, PERCMAT) values ('Кузнецов Олег', '+7 901 000-00-01', "
    "30, 5)",
    "insert into STOREMAT (IDOTYPE, IDCUST, COMMENT) values (1, (select max(ID) from CUST), 'поставка')",
    "insert into STORE (IDSTOREMAT, IDMAT, DEL, QUANTITY, PRICEBUY, PRICESELL) values "
    "((select max(ID) from STOREMAT), (select max(ID) from MAT), 0, 10, 600, 850)",
    "insert into ORDERS (IDCUST, IDAUTO, COMMENT) values ((select min(ID) from CUST where CUSTNAME starting "
    "with 'Сидоров'), (select max(ID) from AUTO), 'стучит на холостых')",
    "insert into ORDSERV (IDORDER, IDSERV, OHOURS, COST, IDEMPL) values ((select max(ID) from ORDERS), "
    "(select max(ID) from SERV), 1.5, 1200, (select max(ID) from EMPLS))",
    "insert into ORDMAT (IDORDER, IDMAT, OCNT, COST, IDEMPL) values ((select max(ID) from ORDERS), "
    "(select max(ID) from MAT), 2, 850, (select max(ID) from EMPLS))",
    "insert into ORDPARTS (IDORDER, PARTNAME, CNT) values ((select max(ID) from ORDERS), 'свечи клиента', 4)",
    "insert into PAY (DEL, PTYPE, PURPOSE, IDOBJECT, IDCUST, SUMM, NAL, COMMENT) values (0, 1, 1, "
    "(select max(ID) from ORDERS), (select min(ID) from CUST where CUSTNAME starting with 'Сидоров'), 1000, "
    "1, "
    "'аванс')",
    "insert into SALARY (IDEMPL, SUMM, COMMENT) values ((select max(ID) from EMPLS), 500, 'за неделю')",
    "insert into CONFIG (PNAME, PVALUE) values ('SHOP_NOTE', 'открыто с 9 до 18')",
    "insert into ORDERS (IDCUST, IDAUTO, COMMENT) values ((select min(ID) from CUST where CUSTNAME starting "
    "with 'Сидоров'), (select max(ID) from AUTO), 'закрыт')",
    "insert into ORDSERV (IDORDER, IDSERV, OHOURS, IDEMPL) values ((select max(ID) from ORDERS), (select "
    "max(ID) from SERV), 2, (select max(ID) from EMPLS))",
    "insert into ORDMAT (IDORDER, IDMAT, OCNT, IDEMPL) values ((select max(ID) from ORDERS), (select max(ID) "
    "from MAT), 1, (select max(ID) from EMPLS))",
    "update ORDERS set IDSTATUS = 6 where ID = (select max(ID) from ORDERS)",
    // The same vehicle typed again on the Latin layout, and a customer with two numbers.
    "insert into AUTO (REG, VIN) values ('a 123 bc-77', NULL)",
    "insert into CUST (CUSTNAME, MOBI_PHONE, HOME_PHONE) values ('Петров', '8 (912) 000-11-22; 444-55-66', "
    "'+7 900 111 22 33')",
    // An order typed in late, years after the date it bears, by another customer.
    "insert into ORDERS (IDCUST, IDAUTO, CREATE_DATE, COMMENT) values ((select ID from CUST where CUSTNAME = "
    "'ООО «Ромашка»'), (select min(ID) from AUTO), '01.01.2020', 'давний заказ')",
};

// Builds a release database at path from the kept scripts through the program's runner.
void buildRelease(const QString &path, bool withData)
{
    Database::createFile(path, Database::CreateOptions{false});
    Database db;
    db.attach(path);
    for (const QString &name : {QStringLiteral("schema.sql"), QStringLiteral("procedures.sql")}) {
        ScriptRunner runner(db);
        QVERIFY(runner.loadFile(kRelease + u'/' + name));
        QVERIFY2(runner.execute(), qPrintable(runner.failureText()));
    }
    if (withData)
        for (const char *sql : kShopData)
            db.execute(QString::fromUtf8(sql));
    db.detach();
}

QString shopDatabase(const Sandbox &s)
{
    return s.path() + QStringLiteral("/Quillmoret/db/database.fdb");
}

QString backupFolder(const Sandbox &s)
{
    return s.path() + QStringLiteral("/Quillmoret/backup/");
}

// A data module started on the sandbox's shop database.
std::unique_ptr<TDataDM> start(const Sandbox &s)
{
    quill::errors::resetTermination();
    TDataDM::Options o;
    o.arguments = QStringList{};
    o.programFolder = s.filePath(QStringLiteral("program"));
    o.dataLocation = s.path();
    o.forcedWrites = false;
    return std::make_unique<TDataDM>(o);
}

struct Snapshot
{
    Metadata metadata;
    Rows rows;
    int version = 0;
};

Snapshot snapshotOf(const QString &path)
{
    Database db;
    db.attach(path);
    Snapshot s{metadataOf(db), rowsOf(db), DatabaseUpgrade::versionOf(db)};
    db.detach();
    return s;
}

// Every difference is printed (a failure message is cut short), the first one in the failure.
// Steps whose step number failing changes much before it stops: a table, a column, a
// procedure changed and one made, exceptions, a trigger, rows; then statement 10 (line 11)
// is refused by the engine or, with endless, runs until the process is killed. Step 1 is the
// carried one when the cut-off step is the second.
std::vector<DatabaseUpgrade::Step> cutOffSteps(int failing, bool endless)
{
    const QString stop = endless ? QStringLiteral("EXECUTE BLOCK AS DECLARE SPIN_FOREVER INTEGER = 0; BEGIN "
                                                  "WHILE (1 = 1) DO SPIN_FOREVER = 1 - SPIN_FOREVER; END^\n")
                                 : QStringLiteral("INSERT INTO NO_SUCH_TABLE VALUES (1)^\n");
    const QString broken =
        QStringLiteral("SET TERM ^ ;\n"
                       "CREATE TABLE HALF_DONE (ID INTEGER NOT NULL PRIMARY KEY)^\n"
                       "ALTER TABLE CUST ADD HALF_COLUMN INTEGER DEFAULT 0 NOT NULL^\n"
                       "CREATE OR ALTER EXCEPTION SEED_NO_DEL 'изменено'^\n"
                       "CREATE OR ALTER EXCEPTION HALF_EXCEPTION 'наполовину'^\n"
                       "CREATE OR ALTER PROCEDURE spCustDel (ID INTEGER) AS BEGIN EXIT; END^\n"
                       "CREATE PROCEDURE HALF_PROC RETURNS (X INTEGER) AS BEGIN X = 1; SUSPEND; END^\n"
                       "CREATE OR ALTER TRIGGER HALF_TRIGGER FOR CUST BEFORE UPDATE AS BEGIN NEW.COMMENT = "
                       "'x'; END^\n"
                       "UPDATE CUST SET COMMENT = 'испорчено'^\n"
                       "DELETE FROM CONFIG^\n") +
        stop +
        QStringLiteral("CREATE PROCEDURE AFTER_FAILURE AS BEGIN EXIT; END^\n"
                       "SET TERM ; ^\n");
    std::vector<DatabaseUpgrade::Step> steps = DatabaseUpgrade::carriedSteps();
    steps.resize(1);
    const DatabaseUpgrade::Step bad{failing, QStringLiteral("00%1-broken.sql").arg(failing), broken};
    if (failing == 1)
        steps[0] = bad;
    else
        steps.push_back(bad);
    return steps;
}

// The child process of the killed cases: upgrades the file with the endless step, and says
// "in-step" once another attachment sees that step's endless statement running (its own
// query, which names the statement's marker, left out).
[[noreturn]] void upgradeUntilKilled(const QString &file, int failing)
{
    std::thread watcher([file] {
        for (;;) {
            Database db;
            db.attach(file);
            const int running =
                db.query(QStringLiteral("select count(*) from mon$statements where mon$state = 1 and "
                                        "mon$attachment_id <> current_connection and mon$sql_text containing "
                                        "'SPIN_' || 'FOREVER'"))
                    .value(0)
                    .value(0)
                    .toInt();
            db.detach();
            if (running > 0) {
                std::printf("in-step\n");
                std::fflush(stdout);
                return;
            }
            QThread::msleep(20);
        }
    });
    Database db;
    db.attach(file);
    DatabaseUpgrade(db, cutOffSteps(failing, true)).run([] { return quill::backup::Result{true}; });
    std::printf("ended\n");
    std::fflush(stdout);
    watcher.join();
    std::_Exit(1);
}

#define COMPARE_EMPTY(list)                                                                                  \
    do {                                                                                                     \
        const QStringList found_ = (list);                                                                   \
        for (const QString &d : found_)                                                                      \
            qWarning().noquote() << d;                                                                       \
        QVERIFY2(found_.isEmpty(), qPrintable(QStringLiteral("%1 differences, listed above; the first: %2")  \
                                                  .arg(found_.size())                                        \
                                                  .arg(found_.value(0))));                                   \
    } while (false)

} // namespace

class TestUpgrade : public QObject
{
    Q_OBJECT
public:
    static void initMain();

private slots:
    void initTestCase();
    void carriedStepsAreNumberedInOrder();
    void releaseUpgradesToProvisioned();
    void closedOrdersSettledWithTodaysPercentages();
    void upgradedStockKeepsItsHistory();
    void secondStartDoesNothing();
    void restoredOlderCopyIsUpgradedAgain();
    void newerDatabaseIsRefused();
    void cutOffStepLeavesTheStepBefore_data();
    void cutOffStepLeavesTheStepBefore();
    void failedBackupUpgradesNothing();

private:
    // The release database with the shop's data, built once and copied for each case.
    QString releaseCopy(const Sandbox &s, const QString &path);
    void upgradeShop(const Sandbox &s);

    Sandbox m_fixtures;
    QString m_release;
};

// Each vehicle's plate parts are the three characters in a row at each place of its plate's
// normal form, each once, and nothing else.
QStringList platePartDifferences(const Rows &rows)
{
    QSet<QString> expected, found;
    for (const Row &vehicle : rows.value(QStringLiteral("AUTO"))) {
        const QString reg = vehicle.value(QStringLiteral("REGNORM"));
        if (reg == QStringLiteral("NULL"))
            continue;
        for (qsizetype i = 0; i + 3 <= reg.size(); ++i)
            expected.insert(vehicle.value(QStringLiteral("ID")) + u' ' + reg.mid(i, 3));
    }
    QStringList out;
    for (const Row &part : rows.value(QStringLiteral("AUTOREGPART"))) {
        const QString key = part.value(QStringLiteral("IDAUTO")) + u' ' + part.value(QStringLiteral("PART"));
        if (found.contains(key))
            out << QStringLiteral("plate part %1 twice").arg(key);
        else if (!expected.contains(key))
            out << QStringLiteral("plate part %1 of no plate").arg(key);
        found.insert(key);
    }
    for (const QString &key : expected)
        if (!found.contains(key))
            out << QStringLiteral("plate part %1 missing").arg(key);
    return out;
}

// Each customer's numbers are the digits of each number of its two phone fields (parted by
// commas or semicolons), an eleven-digit one starting with 7 or 8 without that digit, each
// once, with its digits reversed beside it, and nothing else.
QStringList phoneNumberDifferences(const Rows &rows)
{
    QSet<QString> expected, found;
    for (const Row &customer : rows.value(QStringLiteral("CUST")))
        for (const char *field : {"MOBI_PHONE", "HOME_PHONE"})
            for (const QString &number : customer.value(QString::fromLatin1(field))
                                             .split(QRegularExpression(QStringLiteral("[,;]")))) {
                QString digits;
                for (const QChar c : number)
                    if (c.isDigit())
                        digits.append(c);
                if (digits.size() == 11 && (digits.startsWith(u'7') || digits.startsWith(u'8')))
                    digits.remove(0, 1);
                if (!digits.isEmpty() && number != QStringLiteral("NULL"))
                    expected.insert(customer.value(QStringLiteral("ID")) + u' ' + digits);
            }
    QStringList out;
    for (const Row &phone : rows.value(QStringLiteral("CUSTPHONE"))) {
        const QString norm = phone.value(QStringLiteral("NORM"));
        const QString key = phone.value(QStringLiteral("IDCUST")) + u' ' + norm;
        QString reversed = norm;
        std::reverse(reversed.begin(), reversed.end());
        if (phone.value(QStringLiteral("RNORM")) != reversed)
            out << QStringLiteral("number %1 reversed as %2").arg(key, phone.value(QStringLiteral("RNORM")));
        if (found.contains(key))
            out << QStringLiteral("number %1 twice").arg(key);
        else if (!expected.contains(key))
            out << QStringLiteral("number %1 of no phone").arg(key);
        found.insert(key);
    }
    for (const QString &key : expected)
        if (!found.contains(key))
            out << QStringLiteral("number %1 missing").arg(key);
    return out;
}

void TestUpgrade::initTestCase()
{
    m_release = m_fixtures.filePath(QStringLiteral("release.fdb"));
    buildRelease(m_release, true);
}

QString TestUpgrade::releaseCopy(const Sandbox &, const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile::copy(m_release, path);
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

void TestUpgrade::carriedStepsAreNumberedInOrder()
{
    const auto steps = DatabaseUpgrade::carriedSteps();
    QVERIFY(!steps.empty());
    for (size_t i = 0; i < steps.size(); ++i) {
        QCOMPARE(steps[i].version, int(i) + 1);
        QVERIFY2(steps[i].name.startsWith(QStringLiteral("%1-").arg(i + 1, 3, 10, QLatin1Char('0'))),
                 qPrintable(steps[i].name));
        QVERIFY(!steps[i].script.trimmed().isEmpty());
    }
}

void TestUpgrade::upgradeShop(const Sandbox &s)
{
    releaseCopy(s, shopDatabase(s));
    RecordedMessages messages;
    auto dm = start(s);
    QVERIFY2(dm->isConnected(), qPrintable(messages.texts().join(u'\n')));
    QCOMPARE(messages.texts(), QStringList());
    const auto &result = dm->upgradeResult();
    QCOMPARE(result.outcome, DatabaseUpgrade::Result::Outcome::Upgraded);
    QCOMPARE(result.from, 0);
    QCOMPARE(result.to, DatabaseUpgrade(dm->pFIBDatabaseMain).latestVersion());
}

void TestUpgrade::releaseUpgradesToProvisioned()
{
    Sandbox s;
    const Snapshot release = snapshotOf(m_release);
    upgradeShop(s);
    if (QTest::currentTestFailed())
        return;
    const Snapshot upgraded = snapshotOf(shopDatabase(s));
    // The shared template is copied, never attached: another suite's engine may hold it.
    const QString fresh = s.filePath(QStringLiteral("provisioned.fdb"));
    QVERIFY(QFile::copy(quill::test::provisionedTemplate(), fresh));
    const Snapshot provisioned = snapshotOf(fresh);

    QCOMPARE(upgraded.version, provisioned.version);
    // The shop's own rows are there to be kept.
    for (const char *table : {"CUST", "AUTO", "MAT", "SERV", "EMPLS", "STOREMAT", "STORE", "ORDERS",
                              "ORDSERV", "ORDMAT", "ORDPARTS", "PAY", "SALARY", "CONFIG"})
        QVERIFY2(release.rows.value(QString::fromLatin1(table)).size() >
                     provisioned.rows.value(QString::fromLatin1(table)).size(),
                 table);
    COMPARE_EMPTY(differences(upgraded.metadata, provisioned.metadata));
    COMPARE_EMPTY(rowDifferences(release.rows, upgraded.rows, provisioned.rows));
    QVERIFY(!upgraded.rows.value(QStringLiteral("AUTOREGPART")).isEmpty());
    COMPARE_EMPTY(platePartDifferences(upgraded.rows));
    COMPARE_EMPTY(phoneNumberDifferences(upgraded.rows));
    QVERIFY(upgraded.rows.value(QStringLiteral("CUSTPHONE")).size() >= 4);
    {
        Database db;
        db.attach(shopDatabase(s));
        COMPARE_EMPTY(generatorsBehind(db));
        // The cash desk counts what was paid before the upgrade: the salary payment of 500 (the
        // shop's payment is non-cash).
        QCOMPARE(db.query(QStringLiteral("select START_BALANCE, TAKINGS, PAYOUTS, END_BALANCE "
                                         "from spCashBalance(NULL, NULL)"))
                     .value(0),
                 (QVariantList{0.0, 0.0, 500.0, -500.0}));
        // The two spellings of one plate are one plate now; both vehicles stay, to be merged,
        // the first stored keeps the plate's key, and no third may take it.
        QCOMPARE(db.query(QStringLiteral("select REG, REGNORM, coalesce(REGKEY, '-') from AUTO order by ID")),
                 (QList<QVariantList>{
                     {QStringLiteral("А123ВС77"), QStringLiteral("А123ВС77"), QStringLiteral("А123ВС77")},
                     {QStringLiteral("a 123 bc-77"), QStringLiteral("А123ВС77"), QStringLiteral("-")}}));
        bool refused = false;
        try {
            db.execute(QStringLiteral("insert into AUTO (REG) values ('А 123 ВС 77')"));
        } catch (const quill::DbError &e) {
            refused = e.exceptionName() == u"AUTO_REG_TAKEN";
        }
        QVERIFY(refused);
        // Each vehicle belongs to the customer of its latest order by date; one without
        // orders to nobody.
        QCOMPARE(db.query(QStringLiteral(
                     "select A.REG, coalesce(C.CUSTNAME, '-') from AUTO A left join CUST C on C.ID = "
                     "A.IDOWNER order by A.ID")),
                 (QList<QVariantList>{{QStringLiteral("А123ВС77"), QStringLiteral("Сидоров Пётр Ильич")},
                                      {QStringLiteral("a 123 bc-77"), QStringLiteral("-")}}));
        db.detach();
    }

    // The copy made before the steps: checked, under a copy's name, the release as it was.
    const QStringList copies = quill::backup::copiesIn(backupFolder(s));
    QCOMPARE(copies.size(), 1);
    const QString copy = backupFolder(s) + copies.first();
    const QString restored = s.filePath(QStringLiteral("restored.fdb"));
    quill::backup::restoreChecked(copy, restored, false);
    const Snapshot fromCopy = snapshotOf(restored);
    QCOMPARE(fromCopy.version, 0);
    COMPARE_EMPTY(differences(fromCopy.metadata, release.metadata));
    QVERIFY(fromCopy.rows == release.rows);
}

// The lines of the order the shop had closed earn what today's percentages give (service
// 2 x 1200 at 30 %, material 850 at 5 %); the open order's lines stay unsettled, and the
// salary counts the settled pay.
void TestUpgrade::closedOrdersSettledWithTodaysPercentages()
{
    Sandbox s;
    upgradeShop(s);
    if (QTest::currentTestFailed())
        return;
    Database db;
    db.attach(shopDatabase(s));
    const auto earned = [&](const char *table) {
        QStringList out;
        for (const auto &r :
             db.query(QStringLiteral("select O.IDSTATUS, L.SUMM, L.EARNED from %1 L join ORDERS "
                                     "O on O.ID = L.IDORDER order by L.ID")
                          .arg(QString::fromLatin1(table))))
            out << QStringLiteral("%1 %2 %3").arg(text(r[0]), text(r[1]), text(r[2]));
        return out;
    };
    QCOMPARE(earned("ORDSERV"), (QStringList{u"1 1800 NULL"_qs, u"6 2400 720"_qs}));
    QCOMPARE(earned("ORDMAT"), (QStringList{u"1 1700 NULL"_qs, u"6 850 42.5"_qs}));
    QCOMPARE(
        text(db.query(QStringLiteral("select sum(SUMM) from spSalaryMain(NULL, NULL)")).value(0).value(0)),
        u"262.5"_qs);
}

// The shop's stock after the upgrade: its whole quantities and the prices its lines recorded
// as they were, its material counted in pieces and priced at its delivery; what leaves the
// shelf from then on, to the thousandth, records that purchase price.
void TestUpgrade::upgradedStockKeepsItsHistory()
{
    Sandbox s;
    upgradeShop(s);
    if (QTest::currentTestFailed())
        return;
    Database db;
    db.attach(shopDatabase(s));
    const auto row = [&db](const QString &sql) { return db.query(sql).value(0); };
    const QString oil = QStringLiteral("(select ID from MAT where MATNAME = 'Масло 5W-40')");
    QCOMPARE(row(QStringLiteral("select QUANTITY, UNIT, PRICEBUY from MAT where ID = %1").arg(oil)),
             (QVariantList{7, QStringLiteral("шт"), 600}));
    // The release's open order took 2 at the sale price it wrote as PRICEBUY (the closed one 1).
    QCOMPARE(row(QStringLiteral("select OCNT, SUMM from ORDMAT order by ID")), (QVariantList{2, 1700}));
    QCOMPARE(row(QStringLiteral(
                 "select QUANTITY, PRICEBUY, PRICESELL from STORE where IDORDMAT is not null order by ID")),
             (QVariantList{2, 850, 850}));

    db.execute(QStringLiteral("insert into ORDMAT (IDORDER, IDMAT, OCNT) values ((select max(ID) from ORDERS "
                              "where IDSTATUS <> 6), "
                              "%1, 1.5)")
                   .arg(oil));
    QCOMPARE(row(QStringLiteral("select OCNT, SUMM from ORDMAT where ID = (select max(ID) from ORDMAT)")),
             (QVariantList{1.5, 1275}));
    QCOMPARE(row(QStringLiteral("select QUANTITY, PRICEBUY from STORE where IDORDMAT = (select max(ID) from "
                                "ORDMAT)")),
             (QVariantList{1.5, 600}));
    QCOMPARE(row(QStringLiteral("select QUANTITY from MAT where ID = %1").arg(oil)), QVariantList{5.5});
    db.rollback();
    db.detach();
}

void TestUpgrade::secondStartDoesNothing()
{
    Sandbox s;
    upgradeShop(s);
    if (QTest::currentTestFailed())
        return;
    const Snapshot once = snapshotOf(shopDatabase(s));
    RecordedMessages messages;
    auto dm = start(s);
    QVERIFY(dm->isConnected());
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(dm->upgradeResult().outcome, DatabaseUpgrade::Result::Outcome::Current);
    QVERIFY(dm->upgradeResult().backupFile.isEmpty());
    dm.reset();
    QCOMPARE(quill::backup::copiesIn(backupFolder(s)).size(), 1);
    const Snapshot twice = snapshotOf(shopDatabase(s));
    COMPARE_EMPTY(differences(twice.metadata, once.metadata));
    QVERIFY(twice.rows == once.rows);
}

// The copy made before the upgrade, restored while the program runs, is of the release: the
// restore upgrades it again before the windows come back.
void TestUpgrade::restoredOlderCopyIsUpgradedAgain()
{
    Sandbox s;
    upgradeShop(s);
    if (QTest::currentTestFailed())
        return;
    const QString copy = backupFolder(s) + quill::backup::copiesIn(backupFolder(s)).first();
    RecordedMessages messages;
    auto dm = start(s);
    QVERIFY(dm->isConnected());
    dm->pFIBDatabaseMain.execute(QStringLiteral("insert into CONFIG (PNAME, PVALUE) values ('AFTER', '1')"));
    QVERIFY(dm->RestoreFromBackup(copy));
    QCOMPARE(messages.texts(), QStringList());
    QVERIFY(dm->isConnected());
    QCOMPARE(dm->upgradeResult().outcome, DatabaseUpgrade::Result::Outcome::Upgraded);
    QCOMPARE(DatabaseUpgrade::versionOf(dm->pFIBDatabaseMain),
             DatabaseUpgrade(dm->pFIBDatabaseMain).latestVersion());
    QCOMPARE(dm->pFIBDatabaseMain.query(QStringLiteral("select count(*) from CONFIG where PNAME = 'AFTER'"))
                 .value(0)
                 .value(0)
                 .toInt(),
             0);
}

void TestUpgrade::newerDatabaseIsRefused()
{
    Sandbox s;
    const QString file = quill::test::installTemplate(s.path());
    const int latest = int(DatabaseUpgrade::carriedSteps().size());
    {
        Database db;
        db.attach(file);
        db.execute(QStringLiteral("update QUILL_SCHEMA set VERSION = ? where ID = 1"), {latest + 1});
        db.detach();
    }
    const Snapshot before = snapshotOf(file);
    RecordedMessages messages;
    auto dm = start(s);
    QVERIFY(!dm->isConnected());
    QVERIFY(quill::errors::terminationRequested());
    QCOMPARE(messages.count(), 1);
    const QString shown = messages.texts().first();
    QVERIFY2(shown.startsWith(u"E1001: "), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("База данных имеет версию %1, а эта программа работает с базами "
                                           "данных до версии %2")
                                .arg(latest + 1)
                                .arg(latest)),
             qPrintable(shown));
    dm.reset();
    QVERIFY(quill::backup::copiesIn(backupFolder(s)).isEmpty());
    const Snapshot after = snapshotOf(file);
    COMPARE_EMPTY(differences(after.metadata, before.metadata));
    QVERIFY(after.rows == before.rows);
    QCOMPARE(after.version, latest + 1);
}

void TestUpgrade::cutOffStepLeavesTheStepBefore_data()
{
    QTest::addColumn<int>("failing"); // the step cut off, 1 or 2
    QTest::addColumn<bool>("killed"); // the process killed in the step, else the step fails
    QTest::newRow("first-step-fails") << 1 << false;
    QTest::newRow("second-step-fails") << 2 << false;
    QTest::newRow("first-step-killed") << 1 << true;
    QTest::newRow("second-step-killed") << 2 << true;
}

void TestUpgrade::cutOffStepLeavesTheStepBefore()
{
    QFETCH(int, failing);
    QFETCH(bool, killed);
    const std::vector<DatabaseUpgrade::Step> steps = cutOffSteps(failing, killed);

    Sandbox s;
    const QString file = releaseCopy(s, s.filePath(QStringLiteral("shop.fdb")));
    Snapshot expected;
    if (failing == 1) {
        expected = snapshotOf(file);
    } else {
        // What the good first step alone makes of the same database.
        const QString other = releaseCopy(s, s.filePath(QStringLiteral("other.fdb")));
        Database db;
        db.attach(other);
        QVERIFY(DatabaseUpgrade(db, {steps[0]}).run([] { return quill::backup::Result{true}; }).ok());
        db.detach();
        expected = snapshotOf(other);
    }

    if (killed) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILL_UPGRADE_CHILD"), file);
        env.insert(QStringLiteral("QUILL_UPGRADE_CHILD_STEP"), QString::number(failing));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath());
        QVERIFY(child.waitForStarted());
        // Killed once its step is running: the other steps and the version are committed or
        // not, the step itself is half done.
        QVERIFY(child.waitForReadyRead(120000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("in-step"));
        child.kill();
        QVERIFY(child.waitForFinished());
    } else {
        Database db;
        db.attach(file);
        int backups = 0;
        const auto result = DatabaseUpgrade(db, steps).run([&] {
            ++backups;
            return quill::backup::Result{true, QStringLiteral("/backup/copy.fbk")};
        });
        db.detach();
        QCOMPARE(backups, 1);
        QCOMPARE(result.outcome, DatabaseUpgrade::Result::Outcome::Failed);
        QCOMPARE(result.to, failing - 1);
        QVERIFY(result.failure);
        QCOMPARE(result.failure->number, 10); // SET TERM is not counted
        QCOMPARE(result.failure->line, 11);
        const QString name = steps[size_t(failing - 1)].name;
        QVERIFY2(result.message.contains(QStringLiteral("до версии %1 (шаг «%2»)").arg(failing).arg(name)),
                 qPrintable(result.message));
        QVERIFY2(result.message.contains(QStringLiteral("ошибка в операторе № 10 (строка 11)")),
                 qPrintable(result.message));
        QVERIFY2(result.message.contains(QStringLiteral("Оператор: INSERT INTO NO_SUCH_TABLE VALUES (1)")),
                 qPrintable(result.message));
        QVERIFY2(result.message.contains(QStringLiteral("Table unknown")), qPrintable(result.message));
        QVERIFY2(result.message.contains(QStringLiteral("осталась в версии %1").arg(failing - 1)),
                 qPrintable(result.message));
        QVERIFY2(result.message.contains(QStringLiteral("/backup/copy.fbk")), qPrintable(result.message));
    }

    Snapshot after = snapshotOf(file);
    QCOMPARE(after.version, failing - 1);
    if (failing == 1) {
        // The version table, made before the first step, holds 0: otherwise nothing changed.
        const auto isVersionTable = [](const QString &key) {
            return key.contains(DatabaseUpgrade::kVersionTable);
        };
        for (auto it = after.metadata.begin(); it != after.metadata.end();)
            it = isVersionTable(it.key()) ? after.metadata.erase(it) : std::next(it);
        after.rows.remove(DatabaseUpgrade::kVersionTable);
    }
    COMPARE_EMPTY(differences(after.metadata, expected.metadata));
    QVERIFY(after.rows == expected.rows);
}

void TestUpgrade::failedBackupUpgradesNothing()
{
    Sandbox s;
    const QString file = releaseCopy(s, s.filePath(QStringLiteral("shop.fdb")));
    Database db;
    db.attach(file);
    bool stepRan = false;
    const auto result = DatabaseUpgrade(db, {{1, QStringLiteral("001-test.sql"),
                                              QStringLiteral("CREATE EXCEPTION STEP_RAN 'x';")}})
                            .run([&] {
                                return quill::backup::Result{false, {}, QStringLiteral("Диск переполнен")};
                            });
    stepRan = DatabaseUpgrade::versionOf(db) != 0 ||
              !db.query(QStringLiteral("select * from rdb$exceptions where rdb$exception_name = 'STEP_RAN'"))
                   .isEmpty();
    db.detach();
    QCOMPARE(result.outcome, DatabaseUpgrade::Result::Outcome::Failed);
    QVERIFY(!stepRan);
    QVERIFY2(result.message.contains(u"Диск переполнен"), qPrintable(result.message));
    QVERIFY2(result.message.contains(u"База данных не изменена"), qPrintable(result.message));
}

void TestUpgrade::initMain()
{
    if (qEnvironmentVariableIsSet("QUILL_UPGRADE_CHILD"))
        upgradeUntilKilled(qEnvironmentVariable("QUILL_UPGRADE_CHILD"),
                           qEnvironmentVariableIntValue("QUILL_UPGRADE_CHILD_STEP"));
}

QUILL_TEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
