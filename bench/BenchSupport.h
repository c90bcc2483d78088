#pragma once

// What the benchmarks share: the figure line, timing helpers, the bare OO-API fetch loop that
// every dataset figure is measured against, the timing of one list against it, and the
// pseudo-random shop data the fills draw from.

#include "Cp1251.h"
#include "Database.h"
#include "FbApi.h"
#include "uDataDM.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <cstring>
#include <vector>

namespace quill {
class Dataset;
}

namespace quill::bench {

// A benchmark's run: the engine's lock files in its work folder, every error shown stops it.
void startRun(const QTemporaryDir &work);
// A data module on dataLocation as the program makes it (forced writes off), its program
// folder in the run's work folder.
TDataDM::Options dataModuleOptions(const QTemporaryDir &work, const QString &dataLocation);

// One figure: "name: value unit".
void figure(const QString &name, double value, const char *unit);
inline void figure(const char *name, double value, const char *unit)
{
    figure(QString::fromLatin1(name), value, unit);
}
double best(const QList<double> &runs);
double median(QList<double> runs);
double msSince(const QElapsedTimer &t);

// The bare loop: the dataset's select, prepared once, its parameters bound straight into
// the engine's input message, rows fetched into one buffer and dropped.
class BareFetch
{
public:
    BareFetch(Database &db, const QString &sql, const QVariantList &values) : m_db(db)
    {
        using namespace Firebird;
        m_st.setContext(sql);
        const QByteArray text = sql.toLatin1();
        m_stmt.reset(db.attachment()->prepare(m_st.get(), db.readTransaction(), 0, text.constData(),
                                              Database::kDialect, IStatement::PREPARE_PREFETCH_METADATA));
        m_in.reset(m_stmt->getInputMetadata(m_st.get()));
        m_out.reset(m_stmt->getOutputMetadata(m_st.get()));
        m_inBuf.assign(m_in->getMessageLength(m_st.get()), 0);
        m_outBuf.assign(m_out->getMessageLength(m_st.get()), 0);
        const unsigned count = m_in->getCount(m_st.get());
        if (count != unsigned(values.size()))
            qFatal("parameter count of %s", qPrintable(sql));
        for (unsigned i = 0; i < count; ++i) {
            unsigned char *data = m_inBuf.data() + m_in->getOffset(m_st.get(), i);
            auto *nullFlag = reinterpret_cast<short *>(m_inBuf.data() + m_in->getNullOffset(m_st.get(), i));
            const QVariant &v = values[i];
            *nullFlag = v.isNull() ? -1 : 0;
            if (v.isNull())
                continue;
            const unsigned type = m_in->getType(m_st.get(), i) & ~1u;
            if (type == SQL_LONG) {
                const qint32 n = v.toInt();
                std::memcpy(data, &n, sizeof n);
            } else if (type == SQL_VARYING) {
                const QByteArray bytes = *cp1251::encode(v.toString());
                const quint16 len = quint16(bytes.size());
                if (len > m_in->getLength(m_st.get(), i))
                    qFatal("value too long for parameter %u", i);
                std::memcpy(data, &len, sizeof len);
                std::memcpy(data + sizeof len, bytes.constData(), len);
            } else if (type == SQL_TIMESTAMP) {
                const QDateTime dt = v.toDateTime();
                ISC_TIMESTAMP ts;
                ts.timestamp_date = fb::util()->encodeDate(
                    unsigned(dt.date().year()), unsigned(dt.date().month()), unsigned(dt.date().day()));
                ts.timestamp_time =
                    fb::util()->encodeTime(unsigned(dt.time().hour()), unsigned(dt.time().minute()),
                                           unsigned(dt.time().second()), 0);
                std::memcpy(data, &ts, sizeof ts);
            } else {
                qFatal("parameter type %u not handled", type);
            }
        }
    }

    // The same select as a dataset runs it: its text and its parameters' current values.
    BareFetch(Database &db, const Dataset &ds);

    // Sets an INTEGER parameter for the next run.
    void setInt(unsigned index, qint32 value)
    {
        std::memcpy(m_inBuf.data() + m_in->getOffset(m_st.get(), index), &value, sizeof value);
        *reinterpret_cast<short *>(m_inBuf.data() + m_in->getNullOffset(m_st.get(), index)) = 0;
    }
    // An INTEGER column of the row fetched last (0 when NULL).
    qint32 intAt(unsigned column)
    {
        if (*reinterpret_cast<const short *>(m_outBuf.data() + m_out->getNullOffset(m_st.get(), column)))
            return 0;
        qint32 n;
        std::memcpy(&n, m_outBuf.data() + m_out->getOffset(m_st.get(), column), sizeof n);
        return n;
    }
    // Fetches every row, calling row() after each; returns the rows fetched.
    template <typename Row> int each(Row &&row)
    {
        using namespace Firebird;
        fb::Ref<IResultSet> rs(m_stmt->openCursor(m_st.get(), m_db.readTransaction(), m_in.get(),
                                                  m_inBuf.data(), m_out.get(), 0));
        int rows = 0;
        while (rs->fetchNext(m_st.get(), m_outBuf.data()) == IStatus::RESULT_OK) {
            row();
            ++rows;
        }
        rs->close(m_st.get());
        (void)rs.release();
        return rows;
    }

    // Fetches every row, or the first maxRows when maxRows >= 0; returns the rows fetched.
    int run(int maxRows = -1)
    {
        using namespace Firebird;
        fb::Ref<IResultSet> rs(m_stmt->openCursor(m_st.get(), m_db.readTransaction(), m_in.get(),
                                                  m_inBuf.data(), m_out.get(), 0));
        int rows = 0;
        unsigned sum = 0;
        while (rows != maxRows && rs->fetchNext(m_st.get(), m_outBuf.data()) == IStatus::RESULT_OK) {
            sum += m_outBuf[0];
            ++rows;
        }
        rs->close(m_st.get());
        (void)rs.release();
        (void)sum;
        return rows;
    }

private:
    Database &m_db;
    fb::Status m_st;
    fb::Ref<Firebird::IStatement> m_stmt;
    fb::Ref<Firebird::IMessageMetadata> m_in, m_out;
    std::vector<unsigned char> m_inBuf, m_outBuf;
};

// One list of the data module timed against the bare loop over the same select with the same
// values (given in the dataset's parameter order): both prepared and warmed first, then runs
// of each alternating; the best of each counts. Stops the benchmark when the row counts differ.
struct ListTiming
{
    int rows = 0;
    double datasetMs = 0;
    double bareMs = 0;
};
ListTiming timeList(Database &db, Dataset &ds, const QVariantList &values, int runs, const QString &key);

// The reference lists timed on the filled file: spCustOpen, spAutoOpen and spMatOpen with
// every filter NULL ("<list>_all") and with a two-letter text filter ("<list>_name").
struct ListCase
{
    QString key;         // figure prefix
    QString dataset;     // shared dataset of the data module
    QVariantList values; // in parameter order
};
QList<ListCase> referenceLists();

// Deterministic pseudo-random numbers, so every run fills the same rows.
struct Lcg
{
    explicit Lcg(quint32 seed) : state(seed) {}
    int next(int n)
    {
        state = state * 1103515245u + 12345u;
        return int((state >> 8) % quint32(n));
    }
    template <typename List> auto pick(const List &from) { return from[next(int(from.size()))]; }
    quint32 state;
};

// Names a shop's lists are made of.
namespace pools {
extern const QStringList surnames, names, streets, colours, drives, materials, services;
}
// "Фамилия Имя <i>": unique by the number.
QString customerName(Lcg &rnd, int i);
// A plate of the Russian form, "А123ВС77": the number from i, the region growing every thousand.
QString plate(Lcg &rnd, int i, int region);

// The reference lists of a shop, filled through the Edit procedures into a new database:
// material and service categories, suppliers, then the customers, vehicles, materials and
// services below. Returns the milliseconds it took.
namespace shop {
constexpr int kCustomers = 10000;
constexpr int kVehicles = 20000;
constexpr int kMaterials = 5000;
constexpr int kServices = 2000;
constexpr int kCategories = 20;
constexpr int kSuppliers = 10;
double fillReferences(Database &db);
} // namespace shop

} // namespace quill::bench
