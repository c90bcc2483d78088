#include "BenchSupport.h"

#include "Dataset.h"
#include "SqlParams.h"

#include <algorithm>
#include <cstdio>

namespace quill::bench {

void figure(const QString &name, double value, const char *unit)
{
    std::printf("%s: %.3f %s\n", qPrintable(name), value, unit);
    std::fflush(stdout);
}

double best(const QList<double> &runs)
{
    return *std::min_element(runs.begin(), runs.end());
}

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

ListTiming timeList(Database &db, Dataset &ds, const QVariantList &values, int runs, const QString &key)
{
    const QStringList names = ds.paramNames();
    QHash<QString, QVariant> byName;
    for (qsizetype i = 0; i < names.size(); ++i) {
        ds.setParam(names[i], values.value(i));
        byName.insert(names[i].toUpper(), values.value(i));
    }
    const NamedSql prepared = parseNamedParameters(ds.selectSql());
    QVariantList positional;
    for (const QString &name : prepared.positions)
        positional.append(byName.value(name));
    BareFetch bare(db, prepared.sql, positional);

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
    const QString surname = rnd.pick(pools::surnames);
    return surname + u' ' + rnd.pick(pools::names) + QStringLiteral(" %1").arg(i);
}

QString plate(Lcg &rnd, int i, int region)
{
    static const QString letters = QStringLiteral("АВЕКМНОРСТУХ");
    auto letter = [&] { return QString(rnd.pick(letters)); };
    const QString first = letter();
    const QString number = QStringLiteral("%1").arg(i % 1000, 3, 10, QChar(u'0'));
    const QString second = letter();
    return first + number + second + letter() + QString::number(region + i / 1000);
}

} // namespace quill::bench
