// A workstation killed at any moment loses nothing it reported saved and leaves a sound file:
// a child process saves customers and payments through the data module, one line on standard
// output after each save has returned, and is killed with SIGKILL at random moments.

#include "TestMain.h"
#include "TestSupport.h"
#include "uDataDM.h"

#include <QDateTime>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>

using quill::test::Sandbox;

namespace {

QString customerName(int round, int n)
{
    return QStringLiteral("Клиент %1-%2").arg(round).arg(n);
}

// The phone a customer gets when the next save changes it.
QString changedPhone(const QString &name)
{
    return QStringLiteral("изм. ") + name;
}

QString shopDatabase(const QString &dataLocation)
{
    return dataLocation + QStringLiteral("/Quillmoret/db/database.fdb");
}

TDataDM::Options optionsFor(const QString &dataLocation)
{
    TDataDM::Options o;
    o.dataLocation = dataLocation;
    o.programFolder = dataLocation + QStringLiteral("/program");
    return o; // forced writes on, as the program runs
}

struct Customer
{
    QString name;
    QString phone;
    bool changed = false; // the change of its phone was reported saved
};

struct Payment
{
    QString number;
    qint64 kopecks = 0;
    int customer = 0;
};

// What the child reported saved, from its lines.
struct Reported
{
    QHash<int, Customer> customers;
    QHash<int, Payment> payments;

    void take(const QByteArray &line)
    {
        const QList<QByteArray> f = line.trimmed().split('\t');
        if (f.value(0) == "c" && f.size() == 4)
            customers.insert(f[1].toInt(), {QString::fromUtf8(f[2]), QString::fromUtf8(f[3])});
        else if (f.value(0) == "u" && f.size() == 2)
            customers[f[1].toInt()].changed = true;
        else if (f.value(0) == "p" && f.size() == 5)
            payments.insert(f[1].toInt(), {QString::fromUtf8(f[2]), f[3].toLongLong(), f[4].toInt()});
    }
};

QString gfixProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("gfix"));
}

// The engine's full validation of the closed file, run with this process's lock folder. It
// must find no error. A warning is what the engine's careful writes may leave when a process
// dies in the middle of one (a back version no record points to any more, a pointer page's
// "full" bit not yet set): space, not data, and taken back by the engine itself. Since every
// save ends its transaction, garbage collection runs among the saves, and a kill may land in it.
void verifyValidates(const QString &file)
{
    QProcess gfix;
    gfix.start(gfixProgram(), {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-user"),
                               QStringLiteral("SYSDBA"), file});
    QVERIFY(gfix.waitForFinished(120000));
    const QByteArray output = gfix.readAllStandardOutput() + gfix.readAllStandardError();
    QVERIFY2(gfix.exitStatus() == QProcess::NormalExit && gfix.exitCode() == 0, output.constData());
    // Nothing but the summary's counts of warnings.
    for (const QByteArray &raw : output.split('\n')) {
        const QByteArray line = raw.simplified();
        const bool allowed = line.isEmpty() || line == "Summary of validation errors" ||
                             (line.startsWith("Number of ") && line.contains(" warnings"));
        QVERIFY2(allowed, output.constData());
    }
}

// The database opens through the data module and holds every save the child reported.
void verifyReportedSaves(const QString &dataLocation, const Reported &reported)
{
    quill::errors::resetTermination();
    TDataDM dm(optionsFor(dataLocation));
    QVERIFY(dm.isConnected());
    QHash<int, QPair<QString, QString>> customers;
    for (const QVariantList &row :
         dm.pFIBDatabaseMain.query(QStringLiteral("select ID, CUSTNAME, MOBI_PHONE from CUST")))
        customers.insert(row[0].toInt(), {row[1].toString(), row[2].toString()});
    for (auto it = reported.customers.cbegin(); it != reported.customers.cend(); ++it) {
        QVERIFY2(customers.contains(it.key()), qPrintable(it->name));
        const auto &[name, phone] = customers.value(it.key());
        QCOMPARE(name, it->name);
        if (it->changed)
            QCOMPARE(phone, changedPhone(it->name));
        else // a change in flight at the kill may or may not have been saved
            QVERIFY2(phone == it->phone || phone == changedPhone(it->name), qPrintable(phone));
    }
    QHash<int, Payment> payments;
    for (const QVariantList &row : dm.pFIBDatabaseMain.query(
             QStringLiteral("select ID, PAYNUM, SUMM, IDCUST from PAY where coalesce(DEL, 0) = 0")))
        payments.insert(row[0].toInt(),
                        {row[1].toString(), qRound64(row[2].toDouble() * 100), row[3].toInt()});
    for (auto it = reported.payments.cbegin(); it != reported.payments.cend(); ++it) {
        QVERIFY2(payments.contains(it.key()), qPrintable(it->number));
        const Payment &p = payments.value(it.key());
        QCOMPARE(p.number, it->number);
        QCOMPARE(p.kopecks, it->kopecks);
        QCOMPARE(p.customer, it->customer);
    }
}

} // namespace

class TestDurability : public QObject
{
    Q_OBJECT

public:
    static void initMain();

private slots:
    void killedWorkstationKeepsEverySave();
};

void TestDurability::killedWorkstationKeepsEverySave()
{
    if (gfixProgram().isEmpty())
        QSKIP("gfix is not installed");
    Sandbox s;
    quill::test::installTemplate(s.path());
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("kill moments from seed %u", seed);
    QRandomGenerator random(seed);
    Reported reported;
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILL_TEST_CHILD"), QStringLiteral("save"));
        env.insert(QStringLiteral("QUILL_TEST_CHILD_ARG"), s.path());
        env.insert(QStringLiteral("QUILL_TEST_CHILD_ROUND"), QString::number(round));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath());
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(60000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        // Somewhere among the saves: the first round's kill comes early, the others spread out.
        QThread::msleep(random.bounded(round == 0 ? 20u : 600u));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QByteArrayList lines = child.readAllStandardOutput().split('\n');
        // The last line may be cut in the middle: only whole lines count.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            reported.take(lines[i]);
        verifyValidates(shopDatabase(s.path()));
        if (QTest::currentTestFailed())
            return;
        verifyReportedSaves(s.path(), reported);
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("%d customers and %d payments reported saved", int(reported.customers.size()),
          int(reported.payments.size()));
    // The kills came among the saves, not before them.
    QVERIFY(!reported.payments.isEmpty());
}

namespace {

void printLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Saves until killed: a customer, a payment of it, a change of the previous customer's phone.
[[noreturn]] void saveUntilKilled(const QString &dataLocation, int round)
{
    int argc = 1;
    char name[] = "tst_durability";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TDataDM dm(optionsFor(dataLocation));
    if (!dm.isConnected()) {
        printLine("failed");
        std::_Exit(1);
    }
    printLine("ready");
    const QVariant none; // NULL
    int previous = 0;
    QString previousName;
    for (int n = 1;; ++n) {
        const QString customer = customerName(round, n);
        const QString phone = QStringLiteral("+7 900 %1").arg(n, 7, 10, QLatin1Char('0'));
        const int id =
            dm.ExecProc(QStringLiteral("spCustEdit2"), {0, customer, phone, QStringLiteral("адрес")})
                .value(0)
                .toInt();
        printLine("c\t" + QByteArray::number(id) + '\t' + customer.toUtf8() + '\t' + phone.toUtf8());
        const QString number = QStringLiteral("%1/%2").arg(round).arg(n);
        const qint64 kopecks = 100000 + n * 101;
        const int pay = dm.ExecProc(QStringLiteral("spPayEdit"),
                                    {none, number, QDateTime::currentDateTime(), none, none, id, none,
                                     QString(), double(kopecks) / 100, 1, QStringLiteral("оплата")})
                            .value(0)
                            .toInt();
        printLine("p\t" + QByteArray::number(pay) + '\t' + number.toUtf8() + '\t' +
                  QByteArray::number(kopecks) + '\t' + QByteArray::number(id));
        if (previous != 0) {
            dm.ExecProc(QStringLiteral("spCustEdit2"),
                        {previous, previousName, changedPhone(previousName), QStringLiteral("адрес")});
            printLine("u\t" + QByteArray::number(previous));
        }
        previous = id;
        previousName = customer;
    }
}

} // namespace

void TestDurability::initMain()
{
    if (qgetenv("QUILL_TEST_CHILD") == "save")
        saveUntilKilled(qEnvironmentVariable("QUILL_TEST_CHILD_ARG"),
                        qEnvironmentVariableIntValue("QUILL_TEST_CHILD_ROUND"));
}

QUILL_TEST_GUILESS_MAIN(TestDurability)

#include "tst_durability.moc"
