// Benchmark of server mode over the loopback, on a Firebird server of the run's own; prints
// one line per figure, "name: value unit".
//
//  <list>_*:  the reference lists of the list benchmark (the same file: 10,000 customers,
//             20,000 vehicles, 5,000 materials, 2,000 services, filled embedded) fetched
//             through the data module's shared dataset, first embedded, then the same file
//             served by the private server on 127.0.0.1 (wire encryption on, forced writes on):
//             <list>_server_ratio is the server fetch over the embedded one (best of each).
//  ws<N>_*:   N workstations (processes, each a data module in server mode of its own) adding
//             orders at once for the run's seconds, as the order card saves a new one
//             (spOrderEmpty, then spOrderEdit): orders/s of all together, errors any of them
//             got (a deadlock or a lock conflict among them); ws_scale_10_to_1 is ten's
//             throughput over one's. Every order a workstation reported must be in the file
//             with the number it read back, and no number may be there twice; the run stops
//             otherwise.
//
// Usage: quill_bench_server [--seconds <s>]   (each workstation level's run; 30 when not given)

#include "BenchSupport.h"
#include "Database.h"
#include "Dataset.h"
#include "ServerFixture.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <optional>

using namespace quill;
using namespace Qt::StringLiterals;

namespace {

using namespace quill::bench;

constexpr int kRuns = 9;

// Points the data folder's quill.ini at the server.
void writeSettings(const QString &dataLocation, const QString &database, int port)
{
    const QString folder = TDataDM::programDataFolder(dataLocation);
    QDir().mkpath(folder);
    QFile ini(folder + u"quill.ini"_s);
    if (!ini.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(ini.fileName()));
    ini.write(u"[Database]\nMode=server\nHost=127.0.0.1\nPort=%1\nDatabase=%2\nUser=SYSDBA\n"_s.arg(port)
                  .arg(database)
                  .toUtf8());
}

TDataDM::Options serverOptions(const QString &dataLocation, const QString &password)
{
    TDataDM::Options o;
    o.dataLocation = dataLocation;
    o.programFolder = dataLocation + u"/program"_s;
    o.forcedWrites = false;
    o.password = [password](const TConnectionSettings &) { return std::optional<QString>(password); };
    return o;
}

void printLine(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// One workstation: the password and then "go" on standard input; adds orders for the seconds
// given, one line "o <id> <number>" each, "e <message>" for each refusal, "done" at the end.
int workstation(const QString &dataLocation, int seconds, int index)
{
    QTextStream in(stdin);
    const QString password = in.readLine();
    errors::setPresenter([](errors::Severity, const QString &text) { printLine(u"e "_s + text); });
    TDataDM dm(serverOptions(dataLocation, password));
    if (!dm.isConnected())
        return 1;
    const QString name = u"Рабочее место %1"_s.arg(index);
    const QString phone = u"+7 900 000 00 %1"_s.arg(index, 2, 10, QLatin1Char('0'));
    const QString address = u"ул. Заводская, %1"_s.arg(index);
    const int customer = dm.ExecProc(u"spCustEdit2"_s, {0, name, phone, address}).value(0).toInt();
    printLine(u"ready"_s);
    if (in.readLine() != u"go"_s)
        return 2;
    const QVariant null;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        try {
            const int id = dm.ExecProc(u"spOrderEmpty"_s).value(0).toInt();
            const QDateTime now = QDateTime::currentDateTime();
            dm.ExecProc(u"spOrderEdit"_s,
                        {id,      null, now,  now,  1,    null, customer, name, phone,
                         address, null, null, null, null, null, null,     null, null,
                         null,    null, null, 0,    0,    6,    null,     null, u"заказ"_s});
            const QString number = dm.pFIBDatabaseMain.query(u"select NUM from ORDERS where ID = ?"_s, {id})
                                       .value(0)
                                       .value(0)
                                       .toString();
            printLine(u"o %1 %2"_s.arg(id).arg(number));
        } catch (const DbError &e) {
            printLine(u"e "_s + e.message().simplified());
        }
    }
    printLine(u"done"_s);
    return 0;
}

struct Level
{
    int orders = 0;
    int errors = 0;
};

// N workstations at once, each in a data folder of its own; every order reported goes into
// *reported (id -> number), every refusal is printed.
Level runWorkstations(const QTemporaryDir &work, const QString &database, int port, const QString &password,
                      int count, int seconds, QHash<int, QString> *reported)
{
    std::vector<std::unique_ptr<QProcess>> stations;
    for (int i = 0; i < count; ++i) {
        const QString folder = work.filePath(u"ws%1-%2"_s.arg(count).arg(i));
        writeSettings(folder, database, port);
        auto p = std::make_unique<QProcess>();
        p->start(QCoreApplication::applicationFilePath(),
                 {u"--workstation"_s, folder, QString::number(seconds), QString::number(i)});
        if (!p->waitForStarted())
            qFatal("workstation %d did not start", i);
        p->write((password + u'\n').toUtf8());
        stations.push_back(std::move(p));
    }
    for (auto &p : stations) {
        while (!p->canReadLine())
            if (!p->waitForReadyRead(120000))
                qFatal("a workstation did not attach: %s", p->readAllStandardError().constData());
        if (p->readLine().trimmed() != "ready")
            qFatal("a workstation did not get ready");
    }
    // Written out at once to all of them (QProcess would hold it until it next waits on that one).
    for (auto &p : stations)
        p->write("go\n");
    for (auto &p : stations)
        p->waitForBytesWritten();
    // Every workstation's output is read as it comes, so none of them waits on a full pipe.
    std::vector<QByteArray> output(stations.size());
    const QDeadlineTimer deadline(std::chrono::seconds(seconds + 120));
    for (bool running = true; running;) {
        if (deadline.hasExpired())
            qFatal("a workstation did not end");
        running = false;
        for (size_t i = 0; i < stations.size(); ++i) {
            QProcess &p = *stations[i];
            if (p.state() != QProcess::NotRunning) {
                running = true;
                p.waitForReadyRead(20);
            }
            output[i] += p.readAllStandardOutput();
        }
    }
    Level level;
    for (size_t i = 0; i < stations.size(); ++i) {
        QProcess &p = *stations[i];
        p.waitForFinished();
        output[i] += p.readAllStandardOutput();
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            qFatal("a workstation failed: %s", p.readAllStandardError().constData());
        const QList<QByteArray> lines = output[i].split('\n');
        if (!lines.contains("done"))
            qFatal("a workstation ended before its run did");
        for (const QByteArray &line : lines) {
            if (line.startsWith("o ")) {
                const QList<QByteArray> f = line.split(' ');
                const int id = f.value(1).toInt();
                if (reported->contains(id))
                    qFatal("order %d reported twice", id);
                reported->insert(id, QString::fromUtf8(f.value(2)));
                ++level.orders;
            } else if (line.startsWith("e ")) {
                ++level.errors;
                std::fprintf(stderr, "ws%d: %s\n", count, line.constData() + 2);
            }
        }
    }
    return level;
}

// Every order reported is in the file with its number, and no number is there twice.
void verifyOrders(Database &db, const QHash<int, QString> &reported)
{
    QHash<int, QString> stored;
    QSet<QString> numbers;
    for (const QVariantList &row : db.query(u"select ID, NUM from ORDERS"_s)) {
        const QString number = row.value(1).toString();
        if (!number.isEmpty() && numbers.contains(number))
            qFatal("order number %s is there twice", qPrintable(number));
        numbers.insert(number);
        stored.insert(row.value(0).toInt(), number);
    }
    for (auto it = reported.cbegin(); it != reported.cend(); ++it) {
        if (!stored.contains(it.key()))
            qFatal("order %d was lost", it.key());
        if (stored.value(it.key()) != it.value())
            qFatal("order %d has number %s, reported %s", it.key(), qPrintable(stored.value(it.key())),
                   qPrintable(it.value()));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == u"--workstation"_s)
        return workstation(args.value(1), args.value(2).toInt(), args.value(3).toInt());
    int seconds = 30;
    if (const qsizetype at = args.indexOf(u"--seconds"_s); at >= 0)
        seconds = args.value(at + 1).toInt();
    if (seconds <= 0)
        qFatal("usage: quill_bench_server [--seconds <s>]");

    QString why;
    if (!test::PrivateServer::installed(&why))
        qFatal("no Firebird server: %s", qPrintable(why));
    QTemporaryDir work;
    startRun(work);

    // The list benchmark's file, filled and timed embedded first.
    const QList<ListCase> lists = referenceLists();
    QHash<QString, double> embedded;
    QString file;
    {
        TDataDM dm(dataModuleOptions(work, work.path()));
        if (!dm.isConnected() || dm.GlobalInitError())
            qFatal("provisioning failed");
        file = dm.FullDBFileName;
        shop::fillReferences(dm.pFIBDatabaseMain);
        for (const ListCase &l : lists)
            embedded[l.key] =
                timeList(dm.pFIBDatabaseMain, *dm.dataset(l.dataset), l.values, kRuns, l.key).datasetMs;
    }

    // The same file served, forced writes on as the program keeps its files: the embedded
    // engine has let it go.
    Database::setForcedWrites(file, true);
    test::PrivateServer server;
    if (!server.start())
        qFatal("the server did not start: %s", qPrintable(server.error()));
    const QString database = server.databasePath(u"shop.fdb"_s);
    if (!QFile::copy(file, database))
        qFatal("cannot copy the file to the server");
    {
        const QString folder = work.filePath(u"lists"_s);
        writeSettings(folder, database, server.port());
        TDataDM dm(serverOptions(folder, server.password()));
        if (!dm.isConnected())
            qFatal("cannot attach through the server");
        for (const ListCase &l : lists) {
            const ListTiming t =
                timeList(dm.pFIBDatabaseMain, *dm.dataset(l.dataset), l.values, kRuns, l.key);
            figure(l.key + u"_rows"_s, t.rows, "rows");
            figure(l.key + u"_embedded_ms"_s, embedded[l.key], "ms");
            figure(l.key + u"_server_ms"_s, t.datasetMs, "ms");
            figure(l.key + u"_server_bare_ms"_s, t.bareMs, "ms");
            figure(l.key + u"_server_ratio"_s, t.datasetMs / embedded[l.key], "x");
        }
    }

    QHash<int, QString> reported;
    QHash<int, double> throughput;
    for (const int count : {1, 2, 5, 10}) {
        const Level level =
            runWorkstations(work, database, server.port(), server.password(), count, seconds, &reported);
        throughput[count] = level.orders / double(seconds);
        figure(u"ws%1_orders"_s.arg(count), level.orders, "orders");
        figure(u"ws%1_orders_per_s"_s.arg(count), throughput[count], "orders/s");
        figure(u"ws%1_errors"_s.arg(count), level.errors, "errors");
    }
    figure(u"ws_scale_10_to_1"_s, throughput[10] / throughput[1], "x");
    {
        const QString folder = work.filePath(u"check"_s);
        writeSettings(folder, database, server.port());
        TDataDM dm(serverOptions(folder, server.password()));
        verifyOrders(dm.pFIBDatabaseMain, reported);
        figure(u"orders_checked"_s, reported.size(), "orders");
    }
    return 0;
}
