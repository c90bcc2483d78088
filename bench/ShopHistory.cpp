/*
 * Fills a database with a repeatable shop history and finds or prepares what the benchmarks run
 * on. Filler does the writing: references come first, since orders draw on their IDs, then orders
 * month by month, payments computed from the saved orders, salaries, and last the dates that can
 * only be corrected once the rows exist. fill runs these steps in that order and prints their
 * timings. keptHistory wraps it with a stamped folder that later runs can reuse, while provision
 * fills a data module's database only when it is new. largeOrder works on a database already
 * filled.
 */
#include "ShopHistory.h"

#include "BenchSupport.h"
#include "Statement.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace quill::bench::history {

namespace {

// owner is a position in m_customers, not a database ID; id is what spAutoEdit returned. The other
// fields are kept because save passes them again with each order.
struct Vehicle
{
    int id, owner, type, mark, model, year;
    QString reg, vin, drive, colour;
};
struct Customer
{
    int id;
    QString name, phone, address;
};
// An order drawn but not yet saved. A whole month is planned first so that deliver can add up the
// materials it needs. vehicle, serv, mat and employee are positions in the filler's vectors; save
// turns them into IDs.
struct OrderPlan
{
    QDateTime created;
    int vehicle;
    int serv[3];
    double hours[3];
    int mat[2];
    int count[2];
    double discount;
    int employee;
};

// Every draw comes from the one generator m_rnd, so adding, removing or moving a draw changes all
// rows after it; kGeneratorVersion must then be raised, or kept histories of the old rows are
// still reused.
class Filler
{
public:
    Filler(Database &db, const Shape &shape) : m_db(db), m_shape(shape) {}

    void references()
    {
        const QVariant null;
        for (int i = 0; i < m_shape.customers; ++i) {
            Customer c;
            c.name = customerName(m_rnd, i);
            // Padded with zeros to nine digits: a draw of 1234567 gives "+7 9001234567".
            c.phone = u"+7 9%1"_s.arg(m_rnd.next(1000000000), 9, 10, QChar(u'0'));
            c.address = u"г. Тверь, ул. Мира, д. %1"_s.arg(m_rnd.next(200));
            c.id = call(u"spCustEdit2"_s, {null, c.name, c.phone, c.address});
            m_customers.push_back(c);
        }
        // Suppliers are saved through the customers' procedure, but their IDs are kept apart, so
        // no vehicle is given a supplier as its owner.
        for (int i = 0; i < m_shape.suppliers; ++i)
            m_suppliers.push_back(
                call(u"spCustEdit2"_s, {null, u"ООО «Поставщик %1»"_s.arg(i + 1), null, null}));
        for (int i = 0; i < m_shape.vehicles; ++i) {
            Vehicle v;
            v.reg = plate(m_rnd, i, 69);
            // Owners are dealt out in turn: with 3,000 customers and 4,000 vehicles, vehicle 3000
            // goes back to customer 0, so the first 1,000 customers have two vehicles and the rest
            // one.
            v.owner = i % m_shape.customers;
            v.type = 1 + m_rnd.next(3);
            v.mark = 1 + m_rnd.next(4);
            v.model = 1 + m_rnd.next(4);
            v.year = 1 + m_rnd.next(20);
            // Six fixed characters and eleven digits make seventeen, unique by the vehicle's
            // number.
            v.vin = u"XW8ZZZ%1"_s.arg(i, 11, 10, QChar(u'0'));
            v.drive = m_rnd.pick(pools::drives);
            v.colour = m_rnd.pick(pools::colours);
            v.id = call(u"spAutoEdit"_s,
                        {null, v.type, v.mark, v.model, v.reg, v.year, v.vin, v.drive, v.colour, null});
            m_vehicles.push_back(v);
        }
        // Two draws in one argument list are still repeatable, because the elements of a braced
        // list are evaluated from left to right.
        for (int i = 0; i < m_shape.employees; ++i)
            m_employees.push_back(
                call(u"spEmplEdit"_s, {null, u"Мастер %1"_s.arg(i + 1), 1, 1, null, null, null, null,
                                       double(20 + m_rnd.next(20)), double(3 + m_rnd.next(5)), null}));
        for (int i = 0; i < m_shape.services; ++i)
            m_services.push_back(
                call(u"spServEdit"_s, {null, m_rnd.pick(pools::services) + u" %1"_s.arg(i), u"У-%1"_s.arg(i),
                                       u"%1"_s.arg(500000 + i), null, 0.5 * (1 + m_rnd.next(4)),
                                       double(100 * (1 + m_rnd.next(30))), null}));
        for (int i = 0; i < m_shape.materials; ++i) {
            m_materials.push_back(
                call(u"spMatEdit"_s, {null, m_rnd.pick(pools::materials) + u" %1"_s.arg(i), null,
                                      u"А-%1"_s.arg(i), u"%1"_s.arg(300000 + i), 0, u"шт"_s,
                                      double(50 * (1 + m_rnd.next(80))), null, null, null}));
        }
        m_db.commit();
    }

    // The orders of the years up to today, month by month, each month's materials delivered
    // first, each month one transaction. Returns the time spent saving orders and their lines.
    double orders(double &stockMs)
    {
        const QDateTime first = QDate::currentDate().addYears(-m_shape.years).startOfDay();
        // The span ends at 20:00 today, so the last orders fall on the current day.
        const qint64 span = first.secsTo(QDate::currentDate().startOfDay().addSecs(20 * 3600));
        double orderMs = 0;
        stockMs = 0;
        std::vector<OrderPlan> month;
        // Saves the planned month as one transaction. m_inMonth keeps call and run from committing
        // at their thousandth save, and m_pending is cleared because the commit here covers all
        // they counted. The commit is timed with the orders, not with the delivery. An empty month
        // returns at once.
        auto flush = [&] {
            if (month.empty())
                return;
            QElapsedTimer t;
            t.start();
            m_inMonth = true;
            deliver(month);
            stockMs += msSince(t);
            t.restart();
            for (const OrderPlan &p : month)
                save(p);
            m_db.commit();
            m_inMonth = false;
            m_pending = 0;
            orderMs += msSince(t);
            month.clear();
        };
        for (int k = 0; k < m_shape.orders; ++k) {
            OrderPlan p;
            // Orders are spread evenly: 50,000 over ten years lie about 6,300 seconds apart. The
            // product is taken before the division, in 64 bits, so no remainder builds up along
            // the way.
            p.created = first.addSecs(span * k / m_shape.orders);
            // Night orders move into working hours, 03:00 becoming 11:00. The day stays the same,
            // so the month check below still sees the months in order, though times within a day
            // may not ascend.
            if (p.created.time().hour() < 8)
                p.created = p.created.addSecs(8 * 3600);
            if (!month.empty() && month.front().created.date().month() != p.created.date().month())
                flush();
            p.vehicle = m_rnd.next(m_shape.vehicles);
            for (int i = 0; i < 3; ++i) {
                p.serv[i] = m_rnd.next(m_shape.services);
                p.hours[i] = 0.5 * (1 + m_rnd.next(6));
            }
            for (int i = 0; i < 2; ++i) {
                p.mat[i] = m_rnd.next(m_shape.materials);
                p.count[i] = 1 + m_rnd.next(3);
            }
            p.discount = double(5 * m_rnd.next(3));
            p.employee = m_rnd.next(m_shape.employees);
            month.push_back(p);
        }
        // The loop flushes only when a new month begins, so the last month is still waiting here.
        flush();
        return orderMs;
    }

    // Payments for the orders older than 30 days: one each, two for an even spread of
    // them, the shape's payments in all.
    void payments()
    {
        const QVariant null;
        const auto rows =
            m_db.query(u"select ID, IDCUST, SUMORDER from ORDERS where CREATE_DATE < ? order by ID"_s,
                       {QDate::currentDate().addDays(-30).startOfDay()});
        const qint64 eligible = rows.size();
        // Never negative: when fewer payments are asked for than there are eligible orders, each
        // of these orders still gets one.
        const qint64 extra = std::max<qint64>(0, m_shape.payments - eligible);
        for (qint64 i = 0; i < eligible; ++i) {
            const QVariantList &o = rows[i];
            const double sum = o[2].toDouble();
            // True where the running share of extra payments reaches the next whole number, which
            // spreads them evenly. With 5 orders and 2 extra, i * 2 / 5 steps up after i = 2 and i
            // = 4, so the third and fifth orders are paid twice. With no eligible orders the loop
            // never runs, and nothing is divided by zero.
            const bool twice = (i * extra) / eligible != ((i + 1) * extra) / eligible;
            const int form = 1 + m_rnd.next(2);
            if (twice) {
                // An advance of 40% and the remaining 60% add up to the order's sum: 1000 is paid
                // as 400 and 600.
                call(u"spPayEdit"_s, {null, null, null, 1, 1, o[1], o[0], null, sum * 0.4, form, u"Аванс"_s});
                call(u"spPayEdit"_s, {null, null, null, 1, 1, o[1], o[0], null, sum * 0.6, form, null});
            } else {
                call(u"spPayEdit"_s, {null, null, null, 1, 1, o[1], o[0], null, sum, form, null});
            }
        }
        m_db.commit();
    }

    void salaries()
    {
        const QVariant null;
        const QDateTime first = QDate::currentDate().addYears(-m_shape.years).startOfDay();
        const qint64 span = first.secsTo(QDate::currentDate().startOfDay());
        for (int k = 0; k < m_shape.salaries; ++k) {
            // spSalaryEmpty supplies the ID that spSalaryEdit then fills in. The amounts run from
            // 5,000 to 49,000 in whole thousands.
            const int id = call(u"spSalaryEmpty"_s, {});
            call(u"spSalaryEdit"_s, {id, null, first.addSecs(span * k / m_shape.salaries + 12 * 3600),
                                     m_employees[size_t(m_rnd.next(m_shape.employees))],
                                     double(1000 * (5 + m_rnd.next(45))), u"Выплата"_s});
        }
        m_db.commit();
    }

    // The days the history gives what the triggers stamped with the time of the save.
    void backdate()
    {
        // Only stock rows tied to an order take that order's date; rows without an IDORDER are
        // left as they are.
        m_db.execute(
            u"update STOREMAT H set OPER_DATE ="
            " (select O.CREATE_DATE from ORDERS O where O.ID = H.IDORDER) where H.IDORDER is not null"_s);
        m_db.execute(u"alter trigger INS_PAY inactive"_s);
        // A payment falls one to seven days after its order: ID 15 gives 1 + 15 mod 7 = 2 days.
        // The orders paid are more than 30 days old, so none of these dates lies in the future.
        m_db.execute(u"update PAY P set PAYDATE ="
                     " (select O.CREATE_DATE + 1 + mod(P.ID, 7) from ORDERS O where O.ID = P.IDOBJECT)"_s);
        m_db.execute(u"alter trigger INS_PAY active"_s);
    }

    int calls() const { return m_calls; }
    int orderCalls() const { return m_orderCalls; }
    const std::vector<Vehicle> &vehicles() const { return m_vehicles; }

private:
    // The procedure in the writer, prepared at its first call; committed by the caller (each
    // thousand calls at the latest).
    int call(const QString &procedure, const QVariantList &args)
    {
        ++m_calls;
        // A reference into the hash, so the assignment below stores the new statement for later
        // calls. The text is built from the argument count of the first call, and later calls of
        // the same procedure must pass as many.
        Statement *&stmt = m_prepared[procedure];
        if (!stmt) {
            QString sql = u"execute procedure "_s + procedure;
            // Three arguments give "(?, ?, ?)"; with none, the parentheses are left out
            // altogether.
            for (qsizetype i = 0; i < args.size(); ++i)
                sql += i ? u", ?"_s : u"(?"_s;
            if (!args.isEmpty())
                sql += u')';
            stmt = &m_db.statement(sql);
        }
        const int id = stmt->execute(args).value(0).toInt();
        // The count rises inside a month too, but there the commit is left to orders().
        if (++m_pending >= 1000 && !m_inMonth) {
            m_db.commit();
            m_pending = 0;
        }
        return id;
    }

    // A statement of the filler's own, prepared at its first run, committed as call's are.
    void run(const QString &sql, const QVariantList &args)
    {
        ++m_calls;
        m_db.statement(sql).execute(args);
        if (++m_pending >= 1000 && !m_inMonth) {
            m_db.commit();
            m_pending = 0;
        }
    }

    void deliver(const std::vector<OrderPlan> &month)
    {
        const QVariant null;
        // Indexed by position in m_materials. The two lines of an order may name the same
        // material, and their counts then add up.
        std::vector<int> need(size_t(m_shape.materials), 0);
        for (const OrderPlan &p : month)
            for (int i = 0; i < 2; ++i)
                need[size_t(p.mat[i])] += p.count[i];
        // Orders are moved to 08:00 or later, so a delivery at 08:00 on the day of the month's
        // first order comes before every order that uses it.
        const QDateTime when = month.front().created.date().startOfDay().addSecs(8 * 3600);
        const int supplier = m_suppliers[size_t(m_rnd.next(m_shape.suppliers))];
        int doc = 0;
        QVariant num;
        for (int m = 0; m < m_shape.materials; ++m) {
            if (need[size_t(m)] == 0)
                continue;
            int line = 0;
            // doc is 0 until the first needed material opens the delivery. spStoreEmpty makes its
            // first line, whose document ID and number are read back; the later materials pass a
            // null line ID with the same doc and num, which puts them into the same delivery.
            if (doc == 0) {
                line = call(u"spStoreEmpty"_s, {});
                const QVariantList header = m_db.query(u"select H.ID, H.NUM from STORE S join STOREMAT H"
                                                       " on H.ID = S.IDSTOREMAT where S.ID = ?"_s,
                                                       {line})
                                                .value(0);
                doc = header.value(0).toInt();
                num = header.value(1);
                line = call(u"spStoreEdit"_s,
                            {line, doc, num, null, when, 1, u"Поставка"_s, null, null, null,
                             m_materials[size_t(m)], null, null, null, null, null, null, supplier});
            } else {
                line = call(u"spStoreEdit"_s,
                            {null, doc, num, null, when, 1, u"Поставка"_s, null, null, null,
                             m_materials[size_t(m)], null, null, null, null, null, null, supplier});
            }
            // Prices depend on the material's position alone, so a material costs the same every
            // month: position 60 gives 50 and, with the 30% added, 65. Two pieces more than the
            // month needs are delivered, so some stock is left over after each month.
            const double price = 40.0 + m % 50;
            call(u"spStoreMatEdit"_s, {line, null, null, null, m_materials[size_t(m)], null, null,
                                       double(need[size_t(m)] + 2), u"шт"_s, price, price * 1.3, null, null});
        }
    }

    void save(const OrderPlan &p)
    {
        const QVariant null;
        const Vehicle &v = m_vehicles[size_t(p.vehicle)];
        const Customer &c = m_customers[size_t(v.owner)];
        const bool old = p.created.daysTo(QDateTime::currentDateTime()) > 14;
        // Recent orders get a state from 1 to 5 by their creation time, the range largeOrder
        // treats as open.
        const int state = old ? 6 : 1 + int(p.created.toSecsSinceEpoch() % 5);
        // Between 4 and 63 hours after creation, by the minute of the hour. That is well under the
        // 14 days an old order has behind it, so the date is in the past.
        const QDateTime since =
            old ? p.created.addSecs(3600 * (4 + p.created.time().minute() % 60)) : p.created;
        // An old order is closed once its lines are in (a closed order takes none), in debt
        // until the payments come, on the day it reached its state.
        const int order =
            call(u"spOrderEdit"_s,
                 {null,    null,      p.created, since,   old ? 5 : state, null,       c.id, c.name,
                  c.phone, c.address, v.id,      null,    v.type,          v.model,    null, v.mark,
                  v.reg,   v.year,    v.vin,     v.drive, v.colour,        p.discount, 0,    6,
                  null,    null,      null});
        const int employee = m_employees[size_t(p.employee)];
        for (int i = 0; i < 3; ++i)
            call(u"spOrdServEdit"_s, {null, order, m_services[size_t(p.serv[i])], p.hours[i], null, null,
                                      null, null, null, p.discount, null, employee});
        for (int i = 0; i < 2; ++i)
            call(u"spOrdMatEdit"_s, {null, order, m_materials[size_t(p.mat[i])], p.count[i], null, null, null,
                                     null, null, p.discount, null, employee});
        // One order, three service lines and two material lines. The updates below are counted in
        // m_calls only.
        m_orderCalls += 6;
        if (old) {
            run(u"update ORDERS set IDSTATUS = 6 where ID = ?"_s, {order});
            // Set after the status, in a statement of its own, so that this date is the one that
            // stands whatever the status change stamps.
            run(u"update ORDERS set STATUS_DATE = ? where ID = ?"_s, {since, order});
        }
    }

    Database &m_db;
    const Shape m_shape;
    QHash<QString, Statement *> m_prepared;
    int m_pending = 0;
    bool m_inMonth = false;
    Lcg m_rnd{20240317};
    int m_calls = 0;
    int m_orderCalls = 0;
    std::vector<Customer> m_customers;
    std::vector<Vehicle> m_vehicles;
    std::vector<int> m_suppliers, m_employees, m_services, m_materials;
};

} // namespace

// One year gives 570 customers, 760 vehicles and 5,000 orders; ten years give the same figures as
// the defaults of Shape. The customer count is always a multiple of three, so the division for the
// vehicles is exact.
Shape shape(int years)
{
    Shape s;
    s.years = years;
    s.customers = 300 + 270 * years;
    s.vehicles = s.customers * 4 / 3;
    s.orders = 5000 * years;
    s.payments = 6000 * years;
    s.salaries = 200 * years;
    return s;
}

void fill(Database &db, const Shape &shape, const QString &prefix)
{
    QElapsedTimer total;
    total.start();
    // One Filler serves all the steps, because the later ones need the IDs, the counters and the
    // generator state left by the earlier ones.
    Filler fill(db, shape);
    fill.references();
    double stockMs = 0;
    const double orderMs = fill.orders(stockMs);
    QElapsedTimer t;
    t.start();
    fill.payments();
    const double payMs = msSince(t);
    t.restart();
    fill.salaries();
    const double salaryMs = msSince(t);
    t.restart();
    fill.backdate();
    const double backdateMs = msSince(t);
    // Puts the prefix before each name, so a three-year history prints "y3_fill_orders" and
    // histories of several sizes can be told apart in one output.
    auto out = [&](const char *name, double value, const char *unit) {
        figure(prefix + QLatin1StringView(name), value, unit);
    };
    out("fill_orders", shape.orders, "orders");
    out("fill_orders_ms", orderMs, "ms");
    out("fill_orders_per_s", shape.orders / (orderMs / 1000), "orders/s");
    out("fill_order_calls_per_s", fill.orderCalls() / (orderMs / 1000), "calls/s");
    out("fill_stock_ms", stockMs, "ms");
    out("fill_payments_per_s", shape.payments / (payMs / 1000), "payments/s");
    out("fill_salaries_ms", salaryMs, "ms");
    out("fill_backdate_ms", backdateMs, "ms");
    out("fill_total_ms", msSince(total), "ms");
    out("fill_calls", fill.calls(), "calls");
}

int largeOrder(Database &db, int lines)
{
    // A table name cannot be a statement parameter, so it is written into the text; only the ID is
    // bound.
    auto count = [&](const char *table, int order) {
        return db.query(u"select count(*) from %1 where IDORDER = ?"_s.arg(QLatin1StringView(table)), {order})
            .value(0)
            .value(0)
            .toInt();
    };
    const auto open = db.query(u"select first 20 ID from ORDERS where IDSTATUS between 1 and 5"
                               " and coalesce(DEL, 0) = 0 order by ID desc"_s);
    // An order that already has exactly the wanted lines of both kinds is reused, so a second run
    // on the same database does not enlarge another one. Only the 20 newest open orders are looked
    // at.
    for (const QVariantList &row : open)
        if (count("ORDSERV", row[0].toInt()) == lines && count("ORDMAT", row[0].toInt()) == lines)
            return row[0].toInt();
    if (open.isEmpty())
        qFatal("no open order to give %d lines", lines);
    const int order = open.front()[0].toInt();
    const QVariant null;
    const QVariant employee = db.query(u"select first 1 ID from EMPLS order by ID"_s).value(0).value(0);
    // Lines are only ever added, so lines must be at least what the newest open order already has.
    // Asked for 100 with 3 present, it adds 97, each for a different service.
    const int services = lines - count("ORDSERV", order);
    for (const QVariantList &s : db.query(u"select first %1 ID from SERV order by ID desc"_s.arg(services)))
        db.executeProcedure(u"spOrdServEdit"_s,
                            {null, order, s[0], 1.0, null, null, null, null, null, 0.0, null, employee});
    const int materials = lines - count("ORDMAT", order);
    for (const QVariantList &m :
         db.query(u"select first %1 ID from MAT where QUANTITY > 1 order by ID desc"_s.arg(materials)))
        db.executeProcedure(u"spOrdMatEdit"_s,
                            {null, order, m[0], 1, null, null, null, null, 0.0, null, employee});
    // Too few rows in SERV or MAT leave the order short without an error from the loops; counting
    // again stops the benchmark instead of timing a smaller order.
    if (count("ORDSERV", order) != lines || count("ORDMAT", order) != lines)
        qFatal("order %d did not get its %d lines", order, lines);
    return order;
}

QString dataFolder(QStringList &args, const QTemporaryDir &work)
{
    const qsizetype at = args.indexOf(u"--data"_s);
    // A "--data" with nothing after it counts as absent and stays in args.
    if (at < 0 || at + 1 >= args.size())
        return work.path();
    const QString folder = QDir(args[at + 1]).absolutePath();
    args.remove(at, 2);
    return folder;
}

namespace {

// Compared as a whole with the stored stamp, so any change to this wording makes every kept
// history be filled again.
QString stampText(int years)
{
    return u"quillmoret shop history, generator %1, %2 years\n"_s.arg(kGeneratorVersion).arg(years);
}

} // namespace

QString keptHistory(const QString &root, int years, const QTemporaryDir &work)
{
    const QString folder = QDir(root).absoluteFilePath(u"%1y"_s.arg(years));
    QFile stamp(QDir(folder).filePath(u"history.stamp"_s));
    const QString database = TDataDM::programDataFolder(folder) + u"db/database.fdb"_s;
    // The history ends on the day of its fill, and the windows open on the last days up to now:
    // a week later the recent figures would measure a quieter shop, so it is filled anew.
    const QDateTime filled = QFileInfo(stamp).lastModified();
    // The stamp's modification time serves as the day of the fill; without a stamp it is invalid
    // and the history is not recent. Six days later the folder is still reused, on the seventh it
    // is filled anew.
    const bool recent = filled.isValid() && filled.daysTo(QDateTime::currentDateTime()) < kKeptDays;
    if (QFile::exists(database) && recent && stamp.open(QIODevice::ReadOnly) &&
        QString::fromUtf8(stamp.readAll()) == stampText(years))
        return folder;
    // The stamp may still be open from the comparison above; it is closed before its folder is
    // removed and before it is opened again for writing.
    stamp.close();
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder))
        qFatal("cannot make %s", qPrintable(folder));
    {
        // The data module lives in its own block so that it is gone before the stamp is written. A
        // fill that stops halfway leaves no stamp, and the next run starts over.
        TDataDM dm(dataModuleOptions(work, folder));
        // The folder was just emptied, so a database that is not new means old rows remain;
        // filling on top of them would give a history of the wrong size.
        if (!dm.isConnected() || dm.GlobalInitError() || !dm.isNewDatabase())
            qFatal("provisioning %s failed", qPrintable(folder));
        fill(dm.pFIBDatabaseMain, shape(years), u"y%1_"_s.arg(years));
    }
    if (!stamp.open(QIODevice::WriteOnly) || stamp.write(stampText(years).toUtf8()) < 0 || !stamp.flush())
        qFatal("cannot write %s", qPrintable(stamp.fileName()));
    return folder;
}

void provision(const TDataDM::Options &o)
{
    TDataDM dm(o);
    if (!dm.isConnected() || dm.GlobalInitError())
        qFatal("provisioning failed");
    // A database that already exists is used with whatever rows it holds; a new one gets the
    // default ten years.
    if (dm.isNewDatabase())
        fill(dm.pFIBDatabaseMain);
}

} // namespace quill::bench::history
