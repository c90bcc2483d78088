// Backups of the shop's database: the rotation rule, a verified copy that restores to the same
// rows and sums, a copy that fails its check, and the options window's backup and restore.
#include "Backup.h"
#include "DatabaseUpgrade.h"
#include "Questions.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "uDataDM.h"
#include "uOptionsFM.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using quill::test::RecordedMessages;
using quill::test::ScriptedAsker;
using quill::test::UiDatabase;
using Scripts = quill::test::UiDatabase::Scripts;
using namespace Qt::StringLiterals;
namespace backup = quill::backup;

namespace {

// Copies named after the moments "yyyyMMdd-HHmmss".
QStringList copies(const QStringList &moments)
{
    QStringList out;
    for (const QString &m : moments)
        out.append(u"quillmoret-"_s + m + u".fbk"_s);
    return out;
}

// One copy a day at noon, for the days from first to last.
QStringList dailyCopies(const QDate &first, const QDate &last)
{
    QStringList out;
    for (QDate d = first; d <= last; d = d.addDays(1))
        out.append(backup::fileNameFor(QDateTime(d, QTime(12, 0))));
    return out;
}

// Orders with payments, and stock documents with lines, through plain inserts (the triggers
// keep the sums as the program's saves do).
void fillShop(quill::Database &db, int orders)
{
    db.execute(u"insert into MAT (ID, MATNAME, QUANTITY) values (9001, 'Масло', 0)"_s);
    for (int i = 1; i <= orders; ++i) {
        const double sum = 1000.0 + i * 10.55;
        const int order = db.execute(u"insert into ORDERS (SUMORDER, COMMENT) values (?, ?) returning ID"_s,
                                     {sum, u"Заказ %1"_s.arg(i)})
                              .value(0)
                              .toInt();
        db.execute(u"insert into PAY (PURPOSE, IDOBJECT, SUMM) values (1, ?, ?)"_s, {order, sum / 2});
        const int doc =
            db.execute(u"insert into STOREMAT (IDOTYPE, OPER_DATE) values (1, 'NOW') returning ID"_s)
                .value(0)
                .toInt();
        db.execute(
            u"insert into STORE (IDSTOREMAT, IDMAT, QUANTITY, PRICEBUY, PRICESELL) values (?, 9001, ?, ?, ?)"_s,
            {doc, i % 7 + 1, 12.34 + i, 20.5 + i});
    }
}

struct Sums
{
    double orders = 0, paid = 0, payments = 0, stock = 0, quantity = 0;
    bool operator==(const Sums &) const = default;
};

Sums sumsOf(const QString &file)
{
    quill::Database db;
    db.attach(file);
    auto scalar = [&](const QString &sql) { return db.query(sql).value(0).value(0).toDouble(); };
    Sums s;
    s.orders = scalar(u"select sum(SUMORDER) from ORDERS"_s);
    s.paid = scalar(u"select sum(SUMPAY) from ORDERS"_s);
    s.payments = scalar(u"select sum(SUMM) from PAY"_s);
    s.stock = scalar(u"select sum(QUANTITY * PRICEBUY) from STORE"_s);
    s.quantity = scalar(u"select QUANTITY from MAT where ID = 9001"_s);
    db.detach();
    return s;
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { quill::test::deleteLeftoverWindows(); }

    void rotation_data();
    void rotation();
    void backupRestoresSameRowsAndSums();
    void failedCheckKeepsOlderCopies_data();
    void failedCheckKeepsOlderCopies();
    void dailyBackupOncePerDay();
    void optionsWindowBackup();
    void optionsWindowRestore_data();
    void optionsWindowRestore();
    void restoreChecksWhatTheCopyHolds_data();
    void restoreChecksWhatTheCopyHolds();
};

void TestBackup::rotation_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("expired");

    const QDate today(2026, 12, 18);
    QTest::newRow("none") << QStringList{} << today << QStringList{};
    QTest::newRow("14 days all kept") << dailyCopies(today.addDays(-13), today) << today << QStringList{};
    // 20 days in December: the 14 newest stay; the older six are all of December, whose newest
    // copy is kept already, so they go.
    QTest::newRow("20 days of one month")
        << dailyCopies(QDate(2026, 12, 1), QDate(2026, 12, 20)) << QDate(2026, 12, 25)
        << dailyCopies(QDate(2026, 12, 1), QDate(2026, 12, 6));
    // A month's newest copy outlives the daily ones: 31 October stays as October's copy.
    QTest::newRow("month's last copy stays")
        << dailyCopies(QDate(2026, 10, 29), QDate(2026, 11, 20)) << QDate(2026, 11, 20)
        << dailyCopies(QDate(2026, 10, 29), QDate(2026, 10, 30)) +
               dailyCopies(QDate(2026, 11, 1), QDate(2026, 11, 6));
    // Several copies of one day: only the newest counts as that day's.
    QTest::newRow("same day") << copies({u"20261218-080000"_s, u"20261218-120000"_s, u"20261218-170000"_s})
                              << today << copies({u"20261218-080000"_s, u"20261218-120000"_s});
    // 14 days in a row, and the monthly copies of the eleven months before them; one more month
    // back is one too many.
    QStringList year = dailyCopies(QDate(2026, 12, 5), today);
    for (int m = 1; m <= 12; ++m)
        year.append(backup::fileNameFor(QDateTime(QDate(2026, 12, 1).addMonths(-m), QTime(9, 0))));
    QTest::newRow("daily and monthly") << year << today << QStringList{year.last()};
    // Names of other forms, and copies dated after today, are never touched.
    QTest::newRow("foreign names and future copies")
        << (copies({u"20271231-235959"_s, u"2026121-120000"_s, u"20261399-120000"_s}) +
            QStringList{u"database.fdb"_s, u"quillmoret-20261218-120000.fbk.bak"_s} +
            dailyCopies(today.addDays(-13), today))
        << today << QStringList{};
}

void TestBackup::rotation()
{
    QFETCH(QStringList, names);
    QFETCH(QDate, today);
    QFETCH(QStringList, expired);
    QStringList got = backup::expiredCopies(names, today);
    got.sort();
    expired.sort();
    QCOMPARE(got, expired);
}

void TestBackup::backupRestoresSameRowsAndSums()
{
    UiDatabase db(Scripts::Carried);
    quill::Database &main = db.dm().pFIBDatabaseMain;
    fillShop(main, 40);
    const QString folder = db.dm().BackupFolder;
    // A check cut off by a crash left its scratch file behind.
    QVERIFY(QDir().mkpath(folder + u".verify-AbC123"_s));
    QVERIFY(QFile(folder + u".verify-AbC123/verify.fdb"_s).open(QIODevice::WriteOnly));
    const backup::Result result = backup::makeVerifiedBackup(db.dm().FullDBFileName, folder,
                                                             QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.file, QDir(folder).filePath(u"quillmoret-20260304-050607.fbk"_s));
    QCOMPARE(backup::copiesIn(folder), QStringList{u"quillmoret-20260304-050607.fbk"_s});
    // Nothing of a check is left behind.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 1);

    const QString restored = QDir(folder).filePath(u"restored.fdb"_s);
    backup::restoreDatabase(result.file, restored, false);
    const backup::RowCounts rows = backup::countRows(restored);
    QCOMPARE(rows, backup::countRows(db.dm().FullDBFileName));
    QCOMPARE(rows.value(u"ORDERS"_s), 40);
    QCOMPARE(rows.value(u"STORE"_s), 40);
    QCOMPARE(rows.value(u"PAY"_s), 40);
    const Sums original = sumsOf(db.dm().FullDBFileName);
    QVERIFY(original.orders > 0 && original.paid > 0 && original.stock > 0 && original.quantity > 0);
    QVERIFY(sumsOf(restored) == original);
}

void TestBackup::failedCheckKeepsOlderCopies_data()
{
    QTest::addColumn<bool>("checkable");
    QTest::newRow("copy checked: expired copies go") << true;
    QTest::newRow("check impossible: every copy stays") << false;
}

void TestBackup::failedCheckKeepsOlderCopies()
{
    QFETCH(bool, checkable);
    UiDatabase db(Scripts::Carried);
    const QString folder = db.dm().BackupFolder;
    QVERIFY(QDir().mkpath(folder));
    const QDate today(2026, 12, 18);
    const QStringList older = dailyCopies(QDate(2026, 12, 1), today.addDays(-1));
    for (const QString &name : older) {
        QFile f(QDir(folder).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The check restores into a scratch folder: one that cannot be written makes it fail, as a
    // full disk would.
    const QString scratch = checkable ? QString() : QDir(folder).filePath(u"missing/folder"_s);
    const backup::Result result =
        backup::makeVerifiedBackup(db.dm().FullDBFileName, folder, QDateTime(today, QTime(9, 0)), scratch);
    QCOMPARE(result.ok, checkable);
    const QString made = backup::fileNameFor(QDateTime(today, QTime(9, 0)));
    if (checkable) {
        QCOMPARE(result.removed, backup::expiredCopies(older + QStringList{made}, today));
        QVERIFY(!result.removed.isEmpty());
        QStringList expected = older + QStringList{made};
        for (const QString &name : result.removed)
            expected.removeAll(name);
        std::sort(expected.begin(), expected.end(), std::greater<>());
        QCOMPARE(backup::copiesIn(folder), expected);
    } else {
        QVERIFY(result.removed.isEmpty());
        QVERIFY(result.message.startsWith(u"Резервная копия базы данных не создана"_s));
        QVERIFY(result.message.contains(u"Прежние копии сохранены"_s));
        QStringList expected = older;
        std::sort(expected.begin(), expected.end(), std::greater<>());
        // The copy that failed is not left to pass for today's.
        QCOMPARE(backup::copiesIn(folder), expected);
    }
}

void TestBackup::dailyBackupOncePerDay()
{
    UiDatabase db(Scripts::Carried);
    TDataDM &dm = db.dm();
    // Yesterday's copy does not count for today.
    QVERIFY(QDir().mkpath(dm.BackupFolder));
    QFile old(QDir(dm.BackupFolder).filePath(backup::fileNameFor(QDateTime::currentDateTime().addDays(-1))));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    QSignalSpy finished(&dm, &TDataDM::backupFinished);
    dm.BackupDaily();
    QVERIFY(dm.isBackupRunning());
    QVERIFY(finished.wait(60000));
    QVERIFY(finished.first().first().value<backup::Result>().ok);
    QCOMPARE(backup::copiesIn(dm.BackupFolder).size(), 2);
    // A copy killed in its check left the check's scratch database: it goes though the day
    // has its copy and no check runs.
    const QString stale = dm.BackupFolder + u".verify-AbC123"_s;
    QVERIFY(QDir().mkpath(stale));
    QVERIFY(QFile(stale + u"/verify.fdb"_s).open(QIODevice::WriteOnly));
    dm.BackupDaily();
    QVERIFY(!dm.isBackupRunning());
    QVERIFY(!QFileInfo::exists(stale));
}

void TestBackup::optionsWindowBackup()
{
    UiDatabase db(Scripts::Carried);
    TOptionsFM options(nullptr, nullptr, nullptr);
    options.show();
    QCOMPARE(options.edDBPath->text(), QDir::toNativeSeparators(db.dm().FullDBFileName));
    QVERIFY(options.edDBPath->isReadOnly());
    QVERIFY(options.btnBackup->isEnabled());

    QSignalSpy finished(&db.dm(), &TDataDM::backupFinished);
    QTest::mouseClick(options.btnBackup, Qt::LeftButton);
    // Made in the background: the window answers meanwhile, its buttons wait.
    QVERIFY(!options.btnRestore->isEnabled());
    QVERIFY(finished.wait(60000));
    const auto result = finished.first().first().value<backup::Result>();
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(backup::copiesIn(db.dm().BackupFolder).size(), 1);
    QCOMPARE(options.lblBackup->text(), result.message);
    QVERIFY(options.btnRestore->isEnabled());
    QVERIFY(options.grab().save(quill::test::screenshotFolder() + u"/options-backup.png"_s));
    options.ClickCancel();
}

void TestBackup::optionsWindowRestore_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QDateTime>("made");
    const QDateTime older(QDate(2026, 1, 2), QTime(3, 4, 5));
    QTest::newRow("confirmed") << true << older;
    // The copy kept before the restore is the day's newest: the chosen one must not expire.
    QTest::newRow("confirmed, a copy of today") << true << QDateTime::currentDateTime().addSecs(-60);
    QTest::newRow("cancelled") << false << older;
}

void TestBackup::optionsWindowRestore()
{
    QFETCH(bool, confirm);
    QFETCH(QDateTime, made);
    UiDatabase db(Scripts::Carried);
    TDataDM &dm = db.dm();
    fillShop(dm.pFIBDatabaseMain, 5);
    const backup::Result copy = backup::makeVerifiedBackup(dm.FullDBFileName, dm.BackupFolder, made);
    QVERIFY2(copy.ok, qPrintable(copy.message));
    // Saved after the copy: gone with a restore, kept in the copy the restore makes first.
    dm.pFIBDatabaseMain.execute(u"insert into ORDERS (SUMORDER, COMMENT) values (777, 'после копии')"_s);

    QString offeredFolder;
    const auto previous = quill::ui::setOpenPathChooser(
        [&](QWidget *, const QString &, const QString &folder, const QString &filter) {
            offeredFolder = folder;
            return filter.contains(u"*.fbk"_s) ? copy.file : QString();
        });
    ScriptedAsker asker;
    asker.queue(confirm);
    QSignalSpy replaced(&dm, &TDataDM::databaseReplaced);
    // An event posted before the click is handled while the restore still runs, not after.
    std::optional<bool> handledWhileRestoring;
    if (confirm)
        QTimer::singleShot(0, &dm, [&] { handledWhileRestoring = dm.isRestoring(); });
    {
        TOptionsFM options(nullptr, nullptr, nullptr);
        options.show();
        QTest::mouseClick(options.btnRestore, Qt::LeftButton);
        if (confirm)
            QCOMPARE(handledWhileRestoring, std::optional<bool>(true));
        QCOMPARE(offeredFolder, dm.BackupFolder);
        QCOMPARE(asker.asked().size(), 1);
        QVERIFY(asker.asked().first().contains(QDir::toNativeSeparators(copy.file)));
        QCOMPARE(options.lblBackup->text().startsWith(u"База данных восстановлена"_s), confirm);
        options.ClickCancel();
    }
    quill::ui::setOpenPathChooser(previous);

    QCOMPARE(replaced.size(), confirm ? 1 : 0);
    QVERIFY(dm.isConnected());
    QCOMPARE(db.count(u"ORDERS"_s), confirm ? 5 : 6);
    // The datasets work on the database in place.
    dm.tConfig().close();
    dm.tConfig().open();
    QVERIFY(!dm.tConfig().isEmpty());

    const QStringList names = backup::copiesIn(dm.BackupFolder);
    QCOMPARE(names.size(), confirm ? 2 : 1);
    if (confirm) {
        // The replaced database, with the order saved after the copy, is the newest copy.
        const QString kept = QDir(dm.BackupFolder).filePath(names.first());
        const QString check = QDir(dm.BackupFolder).filePath(u"kept.fdb"_s);
        backup::restoreDatabase(kept, check, false);
        QCOMPARE(backup::countRows(check).value(u"ORDERS"_s), 6);
    }
}

QUILL_TEST_MAIN(TestBackup)
void TestBackup::restoreChecksWhatTheCopyHolds_data()
{
    QTest::addColumn<QString>("copy");
    QTest::addColumn<QString>("said"); // the refusal, or what the question names
    QTest::newRow("another-database") << u"foreign"_s << u"не является базой данных этой программы"_s;
    QTest::newRow("nobody-can-log-in") << u"no-users"_s << u"нет ни одного пользователя"_s;
    QTest::newRow("made-by-a-newer-program") << u"newer"_s << u"более новой версией программы"_s;
    QTest::newRow("the-shop-declined") << u"shop"_s << u"Организация: ООО «Копия»"_s;
}

// A copy is this program's database that somebody can log in to, and the question names the
// shop it holds; a refused or declined restore leaves the database and the copies as they were.
void TestBackup::restoreChecksWhatTheCopyHolds()
{
    QFETCH(QString, copy);
    QFETCH(QString, said);
    UiDatabase db(Scripts::Carried);
    TDataDM &dm = db.dm();
    quill::test::Sandbox other;
    const QString file = other.filePath(u"other.fdb"_s);
    if (copy == u"foreign") {
        quill::Database::createFile(file);
        quill::Database d;
        d.attach(file);
        d.execute(u"create table NOTES (ID integer, TXT varchar(20))"_s);
        d.execute(u"insert into NOTES values (1, 'чужая')"_s);
        d.detach();
    } else {
        QVERIFY(QFile::copy(quill::test::provisionedTemplate(), file));
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        quill::Database d;
        d.attach(file);
        d.execute(u"update CUST set CUSTNAME = 'ООО «Копия»', INN = '6900000009' where ID = 1"_s);
        if (copy == u"no-users") {
            d.execute(u"alter trigger KEEP_USERS inactive"_s);
            d.execute(u"delete from USERS"_s);
        }
        if (copy == u"newer")
            d.execute(u"update QUILL_SCHEMA set VERSION = 99 where ID = 1"_s);
        d.detach();
    }
    const backup::Result made = backup::makeVerifiedBackup(file, other.filePath(u"copies"_s),
                                                           QDateTime::currentDateTime().addDays(-3));
    QVERIFY2(made.ok, qPrintable(made.message));
    const qint64 orders = db.count(u"ORDERS"_s);
    const QStringList copiesBefore = backup::copiesIn(dm.BackupFolder);

    const auto previous = quill::ui::setOpenPathChooser(
        [&](QWidget *, const QString &, const QString &, const QString &) { return made.file; });
    ScriptedAsker asker;
    asker.queue(false);
    RecordedMessages messages;
    {
        TOptionsFM options(nullptr, nullptr, nullptr);
        options.show();
        QTest::mouseClick(options.btnRestore, Qt::LeftButton);
        options.ClickCancel();
    }
    quill::ui::setOpenPathChooser(previous);

    if (copy == u"shop") {
        QCOMPARE(messages.texts(), QStringList{});
        QCOMPARE(asker.asked().size(), 1);
        const QString version =
            u"Версия базы данных: %1"_s.arg(quill::DatabaseUpgrade::carriedSteps().size());
        QVERIFY2(asker.asked().first().contains(said) && asker.asked().first().contains(u"6900000009"_s) &&
                     asker.asked().first().contains(version),
                 qPrintable(asker.asked().first()));
    } else {
        QCOMPARE(asker.asked().size(), 0);
        QCOMPARE(messages.count(), 1);
        QVERIFY2(messages.texts().first().contains(said), qPrintable(messages.texts().first()));
    }
    QVERIFY(dm.isConnected());
    QCOMPARE(db.count(u"ORDERS"_s), orders);
    QCOMPARE(backup::copiesIn(dm.BackupFolder), copiesBefore);
    QVERIFY(!QFileInfo::exists(dm.FullDBFileName + u".restore"_s));
}

#include "tst_backup.moc"
