/*
 * Supplies what the benchmarks share: a run's environment, the printing and summing up of timings,
 * the reference list queries and a generated shop to run them on. timeList runs one query both
 * through a Dataset and through BareFetch, so the difference between the two figures is the cost
 * of the dataset layer. The shop's data comes from a generator with a fixed seed, so the order of
 * the draws is part of the result.
 */
#include "BenchSupport.h"

#include "Dataset.h"
#include "SqlParams.h"
#include "uErrorDisplay.h"

#include <QFile>

#include <algorithm>
#include <cstdio>

namespace quill::bench {

// Call it before the first database is opened, since the Firebird engine reads the variable when
// it starts, and keep the directory until the run ends. An error that would be shown to a user
// ends the process instead, so no box waits for a click.
void startRun(const QTemporaryDir &work)
{
    qputenv("FIREBIRD_LOCK", QFile::encodeName(work.filePath(QStringLiteral("lock"))));
    errors::setPresenter([](errors::Severity, const QString &text) { qFatal("%s", qPrintable(text)); });
}

// The program folder lies in the temporary directory, so that directory must outlive the data
// module. Without forced writes, Firebird leaves the writing of pages to the system's cache, which
// keeps disk waits out of the figures.
TDataDM::Options dataModuleOptions(const QTemporaryDir &work, const QString &dataLocation)
{
    TDataDM::Options o;
    o.arguments = QStringList{};
    o.programFolder = work.filePath(QStringLiteral("program"));
    o.dataLocation = dataLocation;
    o.forcedWrites = false;
    return o;
}

void figure(const QString &name, double value, const char *unit)
{
    std::printf("%s: %.3f %s\n", qPrintable(name), value, unit);
    // Piped output is buffered in blocks; without the flush, a later qFatal would lose figures
    // already printed.
    std::fflush(stdout);
}

// The list must not be empty, as the result of min_element is dereferenced. Other load on the
// machine only adds time, so the smallest value is the least disturbed.
double best(const QList<double> &runs)
{
    return *std::min_element(runs.begin(), runs.end());
}

// Takes a copy, because it sorts. {5, 1, 3, 2} gives (2 + 3) / 2 = 2.5 and {4, 1, 9} gives 4. An
// empty list would be indexed at -1.
double median(QList<double> runs)
{
    std::sort(runs.begin(), runs.end());
    const qsizetype n = runs.size();
    return n % 2 ? runs[n / 2] : (runs[n / 2 - 1] + runs[n / 2]) / 2;
}

double msSince(const QElapsedTimer &t)
{
    // Counted from nanoseconds to keep the fraction: 1500000 ns is 1.5 ms.
    return double(t.nsecsElapsed()) / 1e6;
}

namespace {

// The values of a dataset's parameters in the order of the select's markers.
QVariantList markerValues(const Dataset &ds, const NamedSql &prepared)
{
    QVariantList positional;
    for (const QString &name : prepared.positions)
        positional.append(ds.param(name));
    return positional;
}

} // namespace

// The parameter values are read here, once, so set them on the dataset before building this
// object; later changes do not reach it.
BareFetch::BareFetch(Database &db, const Dataset &ds)
    : BareFetch(db, parseNamedParameters(ds.selectSql()).sql,
                markerValues(ds, parseNamedParameters(ds.selectSql())))
{
}

// The values go by position, so each list follows its procedure's parameter order: six for
// customers, nine for vehicles, four for materials. The "_name" cases fill just one place with a
// pattern.
QList<ListCase> referenceLists()
{
    const QVariant null;
    return {
        {QStringLiteral("cust_all"), QStringLiteral("spCustOpen"), {null, null, null, null, null, null}},
        {QStringLiteral("cust_name"),
         QStringLiteral("spCustOpen"),
         {QStringLiteral("%ив%"), null, null, null, null, null}},
        {QStringLiteral("auto_all"),
         QStringLiteral("spAutoOpen"),
         {null, null, null, null, null, null, null, null, null}},
        {QStringLiteral("auto_name"),
         QStringLiteral("spAutoOpen"),
         {null, null, null, QStringLiteral("%ке%"), null, null, null, null, null}},
        {QStringLiteral("mat_all"), QStringLiteral("spMatOpen"), {null, null, null, null}},
        {QStringLiteral("mat_name"), QStringLiteral("spMatOpen"), {QStringLiteral("%ма%"), null, null, null}},
    };
}

// Needs at least one run, because best cannot take an empty list. A value missing at the end of
// the list becomes a null parameter. The two ways alternate inside the loop, so a slow spell of
// the machine hits both, and differing row counts end the run, as the times would not be
// comparable.
ListTiming timeList(Database &db, Dataset &ds, const QVariantList &values, int runs, const QString &key)
{
    const QStringList names = ds.paramNames();
    for (qsizetype i = 0; i < names.size(); ++i)
        ds.setParam(names[i], values.value(i));
    BareFetch bare(db, ds);

    ds.open(); // prepares the dataset's statement and warms the page cache
    ds.close();
    bare.run();
    QList<double> datasetRuns, bareRuns;
    int datasetRows = 0, bareRows = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        bareRows = bare.run();
        bareRuns.append(msSince(t));
        t.restart();
        ds.open();
        datasetRows = ds.recordCount();
        datasetRuns.append(msSince(t));
        ds.close();
    }
    if (datasetRows != bareRows)
        qFatal("%s: %d rows through the dataset, %d bare", qPrintable(key), datasetRows, bareRows);
    return {bareRows, best(datasetRuns), best(bareRuns)};
}

namespace pools {
using namespace Qt::StringLiterals;
const QStringList surnames{u"Иванов"_s,   u"Петров"_s,   u"Сидоров"_s, u"Кузнецов"_s, u"Смирнов"_s,
                           u"Попов"_s,    u"Васильев"_s, u"Соколов"_s, u"Михайлов"_s, u"Новиков"_s,
                           u"Фёдоров"_s,  u"Морозов"_s,  u"Волков"_s,  u"Алексеев"_s, u"Лебедев"_s,
                           u"Семёнов"_s,  u"Егоров"_s,   u"Павлов"_s,  u"Козлов"_s,   u"Степанов"_s,
                           u"Николаев"_s, u"Орлов"_s,    u"Андреев"_s, u"Макаров"_s};
const QStringList names{u"Александр"_s, u"Сергей"_s, u"Дмитрий"_s, u"Андрей"_s, u"Алексей"_s, u"Мария"_s,
                        u"Елена"_s,     u"Ольга"_s,  u"Татьяна"_s, u"Иван"_s,   u"Михаил"_s,  u"Наталья"_s};
const QStringList streets{u"Ленина"_s, u"Гагарина"_s, u"Мира"_s, u"Советская"_s, u"Садовая"_s, u"Лесная"_s};
const QStringList colours{u"Серый"_s, u"Чёрный"_s, u"Белый"_s, u"Синий"_s, u"Красный"_s, u"Серебристый"_s};
const QStringList drives{u"Передний"_s, u"Задний"_s, u"Полный"_s};
const QStringList materials{
    u"Масло моторное"_s,    u"Фильтр масляный"_s,        u"Фильтр воздушный"_s, u"Свеча зажигания"_s,
    u"Колодки тормозные"_s, u"Диск тормозной"_s,         u"Ремень ГРМ"_s,       u"Антифриз"_s,
    u"Лампа фары"_s,        u"Щётка стеклоочистителя"_s, u"Аккумулятор"_s,      u"Шина летняя"_s};
const QStringList services{u"Замена масла"_s,        u"Замена фильтра"_s, u"Диагностика ходовой"_s,
                           u"Балансировка колеса"_s, u"Шиномонтаж"_s,     u"Регулировка развала"_s};
} // namespace pools

QString customerName(Lcg &rnd, int i)
{
    // Drawn in a statement of its own: the operands of + have no fixed order, and the surname must
    // be drawn before the name. The number keeps customers with equal names apart.
    const QString surname = rnd.pick(pools::surnames);
    return surname + u' ' + rnd.pick(pools::names) + QStringLiteral(" %1").arg(i);
}

// The number is i modulo 1000 and the thousands raise the region, so no two indexes share a plate:
// i = 1234 with region 77 gives 234 and 78. Letters are drawn one per statement to keep their
// order fixed.
QString plate(Lcg &rnd, int i, int region)
{
    static const QString letters = QStringLiteral("АВЕКМНОРСТУХ");
    auto letter = [&] { return QString(rnd.pick(letters)); };
    const QString first = letter();
    const QString number = QStringLiteral("%1").arg(i % 1000, 3, 10, QChar(u'0'));
    const QString second = letter();
    return first + number + second + letter() + QString::number(region + i / 1000);
}

namespace shop {
using namespace Qt::StringLiterals;

// Expects an empty shop: materials and services refer to categories and suppliers by numbers
// counted from 1, so those are added first. Adding, removing or moving a draw changes all the data
// after it. The time returned includes generating the values.
double fillReferences(Database &db)
{
    QElapsedTimer t;
    t.start();
    Lcg rnd(12345);
    const QVariant null;
    for (int i = 1; i <= kCategories; ++i)
        db.executeProcedure(u"spCmatEdit"_s, {null, u"Категория материалов %1"_s.arg(i)});
    for (int i = 1; i <= kSuppliers; ++i)
        db.executeProcedure(u"spProdEdit"_s, {null, u"Поставщик %1"_s.arg(i)});
    for (int i = 1; i <= 6; ++i)
        db.executeProcedure(u"spCServEdit"_s, {null, u"Категория услуг %1"_s.arg(i)});

    for (int i = 0; i < kCustomers; ++i) {
        const QString name = customerName(rnd, i);
        QVariantList v{null,
                       name,
                       u"+7 9%1"_s.arg(rnd.next(1000000000), 9, 10, QChar(u'0')),
                       u"г. Тверь, ул. %1, д. %2"_s.arg(rnd.pick(pools::streets)).arg(rnd.next(200)),
                       null,
                       u"client%1@example.ru"_s.arg(i),
                       null};
        // Seven values so far, 14 nulls and three more make the 24 arguments of spCustEdit.
        for (int k = 0; k < 14; ++k)
            v.append(null);
        v << rnd.next(5) << double(rnd.next(10000)) << u"%1"_s.arg(i, 8, 10, QChar(u'0'));
        db.executeProcedure(u"spCustEdit"_s, v);
    }
    for (int i = 0; i < kVehicles; ++i)
        db.executeProcedure(u"spAutoEdit"_s,
                            {null, 1 + rnd.next(3), 1 + rnd.next(4), 1 + rnd.next(4), plate(rnd, i, 77),
                             1 + rnd.next(20), u"XW8ZZZ%1"_s.arg(i, 11, 10, QChar(u'0')),
                             rnd.pick(pools::drives), rnd.pick(pools::colours), null});
    for (int i = 0; i < kMaterials; ++i) {
        const QString name = rnd.pick(pools::materials) + u" %1"_s.arg(i);
        // One value more than there are categories, so some materials have none and pass null.
        // Prices go in quarters: a draw of 4321 gives 1080.25.
        const int category = rnd.next(kCategories + 1); // 0: no category
        db.executeProcedure(u"spMatEdit"_s,
                            {null, name, category ? QVariant(category) : null, u"А-%1"_s.arg(i),
                             u"%1"_s.arg(300000 + i), rnd.next(50), u"шт"_s, double(rnd.next(100000)) / 4,
                             1 + rnd.next(kSuppliers), 1 + rnd.next(3), null});
    }
    // The draw of 1 to 6 matches the six service categories added above; the next value runs from
    // 0.5 to 2 in halves, the price from 100 to 3000 in hundreds.
    for (int i = 0; i < kServices; ++i)
        db.executeProcedure(u"spServEdit"_s,
                            {null, rnd.pick(pools::services) + u" %1"_s.arg(i), u"У-%1"_s.arg(i),
                             u"%1"_s.arg(500000 + i), 1 + rnd.next(6), 0.5 * (1 + rnd.next(4)),
                             double(100 * (1 + rnd.next(30))), null});
    return msSince(t);
}

} // namespace shop

} // namespace quill::bench
