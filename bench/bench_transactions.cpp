// Benchmark of how the data layer's transactions leave the engine's garbage collection free:
// a list left open on screen (its cursor partly fetched) while a workstation saves rows all
// day. Prints one line per figure, "name: value unit".
//
// Both runs update the 100 rows of a table of their own 20,000 times, one save a row, with a
// list of the table open (first screen fetched) and a card read every 50 saves:
//   retaining_*  one read-write transaction for the whole run, commit-retained after every
//                save (how the data layer worked before: the pattern in raw engine calls)
//   saves_*      the data layer as it is: Database::execute for each save
// After each run, as the attachment sees them:
//   *_next_minus_oldest_interesting, *_next_minus_oldest_active, *_next_minus_oldest_snapshot
//                transactions between the next one and the oldest interesting / active /
//                snapshot one (garbage below the oldest snapshot can go)
//   *_back_versions, *_max_versions  the engine's record statistics of the table (the report
//                of fbstat -r, read through the services manager since the file is held)
//   *_back_versions_after_read      the same once the list has been read to its end
// And the cost of a save on a file with forced writes, each way, best of 3 runs of 500 saves:
//   retaining_save_ms, save_ms
//
// Usage: quill_bench_transactions

#include "BenchSupport.h"
#include "Dataset.h"
#include "Services.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace quill;
using namespace quill::bench;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRows = 100;
constexpr int kSaves = 20000;
constexpr int kCardEvery = 50;

void createTable(Database &db, const QString &table)
{
    db.execute(
        u"create table %1 (ID integer not null primary key, N integer default 0 not null)"_s.arg(table));
    for (int i = 0; i < kRows; ++i)
        db.execute(u"insert into %1 (ID) values (?)"_s.arg(table), {i});
}

// The old pattern in raw engine calls: one transaction, commit retaining after each save.
class RetainingWriter
{
public:
    RetainingWriter(Database &db, const QString &table) : m_db(db)
    {
        using namespace Firebird;
        static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                            isc_tpb_rec_version, isc_tpb_nowait};
        m_tra.reset(db.attachment()->startTransaction(m_st.get(), sizeof tpb, tpb));
        const QByteArray sql = u"update %1 set N = N + 1 where ID = ?"_s.arg(table).toLatin1();
        m_stmt.reset(db.attachment()->prepare(m_st.get(), m_tra.get(), 0, sql.constData(), Database::kDialect,
                                              IStatement::PREPARE_PREFETCH_METADATA));
        m_in.reset(m_stmt->getInputMetadata(m_st.get()));
        m_buf.assign(m_in->getMessageLength(m_st.get()), 0);
        m_offset = m_in->getOffset(m_st.get(), 0);
        m_null = m_in->getNullOffset(m_st.get(), 0);
    }
    ~RetainingWriter()
    {
        m_stmt.reset();
        if (m_tra) {
            m_tra->commit(m_st.unchecked());
            if (!m_st.failed())
                (void)m_tra.release();
        }
    }
    void save(int id)
    {
        std::memcpy(m_buf.data() + m_offset, &id, sizeof id);
        *reinterpret_cast<short *>(m_buf.data() + m_null) = 0;
        m_stmt->execute(m_st.get(), m_tra.get(), m_in.get(), m_buf.data(), nullptr, nullptr);
        m_tra->commitRetaining(m_st.get());
    }

private:
    Database &m_db;
    fb::Status m_st;
    fb::Ref<Firebird::ITransaction> m_tra;
    fb::Ref<Firebird::IStatement> m_stmt;
    fb::Ref<Firebird::IMessageMetadata> m_in;
    std::vector<unsigned char> m_buf;
    unsigned m_offset = 0, m_null = 0;
};

void report(const QString &prefix, Database &db, Dataset &list, const QString &file, const QString &table)
{
    const Database::TransactionCounters c = db.transactionCounters();
    figure(prefix + u"_next_minus_oldest_interesting"_s, double(c.next - c.oldest), "transactions");
    figure(prefix + u"_next_minus_oldest_active"_s, double(c.next - c.oldestActive), "transactions");
    figure(prefix + u"_next_minus_oldest_snapshot"_s, double(c.next - c.oldestSnapshot), "transactions");
    const services::RecordVersions v = services::recordVersions(file, table);
    figure(prefix + u"_back_versions"_s, double(v.versions), "versions");
    figure(prefix + u"_max_versions"_s, double(v.maxVersions), "versions");
    while (list.fetchMore(1000) > 0) {
    }
    figure(prefix + u"_back_versions_after_read"_s, double(services::recordVersions(file, table).versions),
           "versions");
}

template <class Save> void saveAllDay(Database &db, const QString &table, Save save)
{
    Statement &card = db.statement(u"select N from %1 where ID = ?"_s.arg(table));
    for (int i = 0; i < kSaves; ++i) {
        save(i % kRows);
        if (i % kCardEvery == 0)
            (void)card.execute({i % kRows});
    }
}

double msPerSave(const std::function<void(int)> &save)
{
    QList<double> runs;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 500; ++i)
            save(i % kRows);
        runs.append(msSince(t) / 500);
    }
    return best(runs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    startRun(work);

    {
        const QString file = work.filePath(u"gc.fdb"_s);
        Database::createFile(file, Database::CreateOptions{false});
        Database db;
        db.attach(file);
        createTable(db, u"T_RETAINING"_s);
        createTable(db, u"T_SAVES"_s);

        {
            Dataset list(db, u"LIST"_s, u"select ID, N from T_RETAINING order by ID"_s);
            list.open(10);
            {
                RetainingWriter writer(db, u"T_RETAINING"_s);
                saveAllDay(db, u"T_RETAINING"_s, [&](int id) { writer.save(id); });
                report(u"retaining"_s, db, list, file, u"T_RETAINING"_s);
            }
            list.unprepare();
        }
        {
            Dataset list(db, u"LIST"_s, u"select ID, N from T_SAVES order by ID"_s);
            list.open(10);
            Statement &update = db.statement(u"update T_SAVES set N = N + 1 where ID = ?"_s);
            saveAllDay(db, u"T_SAVES"_s, [&](int id) { db.run(update, {id}); });
            report(u"saves"_s, db, list, file, u"T_SAVES"_s);
            list.unprepare();
        }
        db.detach();
    }

    {
        const QString file = work.filePath(u"forced.fdb"_s);
        Database::createFile(file, Database::CreateOptions{true});
        Database db;
        db.attach(file);
        createTable(db, u"T"_s);
        Dataset list(db, u"LIST"_s, u"select ID, N from T order by ID"_s);
        list.open(10);
        {
            RetainingWriter writer(db, u"T"_s);
            figure("retaining_save_ms", msPerSave([&](int id) { writer.save(id); }), "ms");
        }
        Statement &update = db.statement(u"update T set N = N + 1 where ID = ?"_s);
        figure("save_ms", msPerSave([&](int id) { db.run(update, {id}); }), "ms");
        list.unprepare();
        db.detach();
    }
    return 0;
}
