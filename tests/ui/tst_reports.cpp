// The three report windows: what they show when opened, how the period and the two state
// filters choose the orders, the sums under the order report, and the workbook the export
// leaves in the documents folder, read back by openpyxl.

#include "GridFooter.h"
#include "GridModel.h"
#include "GridView.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uDataDM.h"
#include "uGridFrame.h"
#include "uMainFM.h"
#include "uReportFM.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using quill::test::RecordedMessages;
using quill::test::UiDatabase;
using quill::ui::ReportWindow;

namespace {

using Opener = std::function<ReportWindow *()>;

template <class T> Opener opener()
{
    return [] { return TfmBase::Create<T>(nullptr); };
}

QString sqlTime(const QDateTime &t)
{
    return t.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// An order as the report reads it, straight into the table: number, when it was made, its
// state and pay state, its sum and what was paid.
void addOrder(UiDatabase &db, const QString &num, const QDateTime &created, int state, int payState,
              double sum, double paid)
{
    db.exec(
        u"insert into ORDERS (NUM, CREATE_DATE, STATUS_DATE, IDSTATUS, PAYSTATE, IDCUST, DISCOUNT,"
        " SUMORDER, SUMPAY) values ('%1', '%2', '%2', %3, %4, 601, 5, %5, %6)"_s.arg(num, sqlTime(created))
            .arg(state)
            .arg(payState)
            .arg(sum, 0, 'f', 2)
            .arg(paid, 0, 'f', 2));
}

void choose(QComboBox *combo, int id)
{
    const int index = combo->findData(id);
    QVERIFY2(index >= 0, qPrintable(QString::number(id)));
    combo->setCurrentIndex(index);
}

// The grid's visible column captions, as the user sees them from left to right.
QStringList shownCaptions(TGridFrame *frame)
{
    QStringList out;
    for (int c : frame->GridView->visibleColumns())
        out.append(frame->Model->headerData(c, Qt::Horizontal).toString());
    return out;
}

QJsonObject firstSheet(const QString &path)
{
    return QJsonDocument::fromJson(quill::test::readWorkbookJson(path))
        .object()
        .value(u"sheets")
        .toArray()
        .first()
        .toObject();
}

// Replaces the program that opens files for as long as it lives, recording what it was given.
struct OpenerDouble
{
    explicit OpenerDouble(bool opens)
    {
        previous = TGridFrame::setUrlOpener([this, opens](const QUrl &url) {
            opened.append(url);
            return opens;
        });
    }
    ~OpenerDouble() { TGridFrame::setUrlOpener(previous); }
    QList<QUrl> opened;
    TGridFrame::UrlOpener previous;
};

} // namespace

Q_DECLARE_METATYPE(Opener)

class TestReports : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void opensOnTheMonth_data();
    void opensOnTheMonth();
    void filtersChooseOrders_data();
    void filtersChooseOrders();
    void footerFollowsTheBackgroundFetch();
    void exportWritesTheWorkbook_data();
    void exportWritesTheWorkbook();
    void materialReportTotals();
    void exportWithoutProgramOrFolder_data();
    void exportWithoutProgramOrFolder();
    void mainWindowOpensEachOnceMaximised_data();
    void mainWindowOpensEachOnceMaximised();
};

void TestReports::opensOnTheMonth_data()
{
    QTest::addColumn<Opener>("open");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("shot");
    QTest::newRow("orders") << opener<TfmVipZakaz>()
                            << QStringList{u"Номер заказа"_s,        u"Дата заказа"_s,
                                           u"Дата изменения"_s,      u"Статус"_s,
                                           u"Статус оплаты"_s,       u"Клиент"_s,
                                           u"Полное наименование"_s, u"Скидка"_s,
                                           u"Сумма заказа"_s,        u"К оплате"_s}
                            << u"report-orders.png"_s;
    QTest::newRow("services") << opener<TfmOtchetUslug>()
                              << QStringList{u"Наименование услуги"_s, u"Кол-во"_s, u"На сумму"_s}
                              << u"report-services.png"_s;
    QTest::newRow("materials") << opener<TfmOtchetMaterial>()
                               << QStringList{u"Материал"_s, u"Кол-во"_s, u"На сумму"_s}
                               << u"report-materials.png"_s;
}

void TestReports::opensOnTheMonth()
{
    // Opened, a report stands on the current month and "Все" twice, and has run its query:
    // the orders of this month show, the one of the month before does not.
    QFETCH(Opener, open);
    QFETCH(QStringList, captions);
    QFETCH(QString, shot);
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(u"insert into CUST (ID, CUSTNAME) values (601, 'Клиент')"_s);
    db.exec(u"insert into SERV (ID, SERVNAME, COST, HOURS) values (1, 'Диагностика', 1000, 1)"_s);
    db.exec(u"insert into MAT (ID, MATNAME, COST, QUANTITY) values (1, 'Фильтр', 100, 50)"_s);
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    addOrder(db, u"P-1"_s, first.startOfDay().addSecs(9 * 3600), 5, 3, 1000, 1000);
    addOrder(db, u"P-0"_s, first.addDays(-1).startOfDay().addSecs(9 * 3600), 5, 3, 700, 700);
    // The lines first: a closed order takes none. Closed as of its creation.
    for (const QString &line :
         {u"insert into ORDSERV (IDORDER, IDSERV, SUMM) select ID, 1, 1000 from ORDERS"_s,
          u"insert into ORDMAT (IDORDER, IDMAT, OCNT, SUMM) select ID, 1, 2, 200 from ORDERS"_s,
          u"update ORDERS set IDSTATUS = 6"_s, u"update ORDERS set STATUS_DATE = CREATE_DATE"_s})
        db.exec(line);

    std::unique_ptr<ReportWindow> w(open());
    w->resize(1100, 500);
    QCOMPARE(w->edDateStart->date(), first);
    QCOMPARE(w->edDateEnd->date(), first.addMonths(1).addDays(-1));
    for (QComboBox *combo : {w->lcbStatus, w->lcbPayStatus}) {
        QCOMPARE(combo->currentText(), u"Все"_s);
        QCOMPARE(combo->currentData().toInt(), 0);
    }
    QCOMPARE(w->lcbPayStatus->count(), 4); // "Все" and the three pay states
    QCOMPARE(w->lcbPayStatus->itemText(3), u"Оплачен"_s);
    QCOMPARE(w->lcbStatus->count(), 1 + db.count(u"OSTATE"_s, u"AFILTER = 0"_s));
    QCOMPARE(shownCaptions(w->frmReport), captions);
    QCOMPARE(w->frmReport->Model->rowCount(), 1);
    QVERIFY(!w->frmReport->Model->flags(w->frmReport->Model->index(0, 0)).testFlag(Qt::ItemIsEditable));
    QVERIFY(!w->frmReport->actAdd->isEnabled() && !w->frmReport->actDel->isEnabled());
    QVERIFY(w->grab().save(quill::test::screenshotFolder() + u'/' + shot));
}

void TestReports::filtersChooseOrders_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("payState");
    QTest::addColumn<QStringList>("nums");
    QTest::addColumn<QStringList>("due"); // "К оплате" of each, in NUM order
    QTest::addColumn<double>("sumOrder");
    QTest::addColumn<double>("sumDue");
    QTest::addColumn<bool>("withDeleted"); // "С удалёнными" ticked
    QTest::newRow("all") << 0 << 0 << QStringList{u"P-1"_s, u"P-2"_s, u"P-5"_s}
                         << QStringList{u"0,00"_s, u"1\u00A0300,00"_s, u"600,00"_s} << 4600.0 << 1900.0
                         << false;
    QTest::newRow("all-with-deleted")
        << 0 << 0 << QStringList{u"P-1"_s, u"P-2"_s, u"P-5"_s, u"P-6"_s}
        << QStringList{u"0,00"_s, u"1\u00A0300,00"_s, u"600,00"_s, u"300,00"_s} << 4900.0 << 2200.0 << true;
    QTest::newRow("paid") << 0 << 3 << QStringList{u"P-1"_s} << QStringList{u"0,00"_s} << 2300.0 << 0.0
                          << false;
    QTest::newRow("closed") << 6 << 0 << QStringList{u"P-1"_s, u"P-5"_s}
                            << QStringList{u"0,00"_s, u"600,00"_s} << 3300.0 << 600.0 << false;
    QTest::newRow("closed-partly-paid")
        << 6 << 2 << QStringList{u"P-5"_s} << QStringList{u"600,00"_s} << 1000.0 << 600.0 << false;
    QTest::newRow("in-work-with-deleted")
        << 2 << 0 << QStringList{u"P-2"_s, u"P-6"_s} << QStringList{u"1\u00A0300,00"_s, u"300,00"_s} << 1600.0
        << 1600.0 << true;
    QTest::newRow("none") << 2 << 3 << QStringList{} << QStringList{} << 0.0 << 0.0 << false;
}

void TestReports::filtersChooseOrders()
{
    // The period holds its whole last day (an order at 23:59 of 31 March is in, one of the
    // next morning is not); the states filter the orders; "К оплате" is the sum less what
    // was paid, all of it for an order without payments; the footer adds up both.
    QFETCH(int, state);
    QFETCH(int, payState);
    QFETCH(QStringList, nums);
    QFETCH(QStringList, due);
    QFETCH(double, sumOrder);
    QFETCH(double, sumDue);
    QFETCH(bool, withDeleted);
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(u"insert into CUST (ID, CUSTNAME) values (601, 'Клиент')"_s);
    addOrder(db, u"P-1"_s, QDateTime(QDate(2024, 3, 5), QTime(10, 0)), 6, 3, 2300, 2300);
    addOrder(db, u"P-6"_s, QDateTime(QDate(2024, 3, 12), QTime(11, 0)), 2, 1, 300, 0);
    db.exec(u"update ORDERS set DEL = 1 where NUM = 'P-6'"_s); // deleted: out of the report unless asked
    addOrder(db, u"P-2"_s, QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59)), 2, 1, 1300, 0);
    addOrder(db, u"P-3"_s, QDateTime(QDate(2024, 4, 1), QTime(9, 0)), 6, 3, 500, 500);
    addOrder(db, u"P-4"_s, QDateTime(QDate(2024, 2, 29), QTime(23, 59)), 6, 3, 800, 800);
    addOrder(db, u"P-5"_s, QDateTime(QDate(2024, 3, 10), QTime(12, 0)), 6, 2, 1000, 400);

    std::unique_ptr<ReportWindow> w(TfmBase::Create<TfmVipZakaz>(nullptr));
    w->edDateStart->setDate(QDate(2024, 3, 1));
    w->edDateEnd->setDate(QDate(2024, 3, 31));
    choose(w->lcbStatus, state);
    choose(w->lcbPayStatus, payState);
    QVERIFY(w->cbDeleted && !w->cbDeleted->isChecked());
    if (withDeleted)
        quill::test::useFilter(w.get(), u"cbDeleted"_s, QString());
    QCOMPARE(w->cbDeleted->isChecked(), withDeleted);
    QTest::mouseClick(w->cxButton1, Qt::LeftButton);

    TGridFrame *f = w->frmReport;
    const QStringList gotNums = quill::test::columnTexts(f, "NUM");
    const QStringList gotDue = quill::test::columnTexts(f, "sumOplata");
    QCOMPARE(gotNums.size(), gotDue.size());
    QMap<QString, QString> byNum; // the report has no order of its own
    for (qsizetype i = 0; i < gotNums.size(); ++i)
        byNum.insert(gotNums[i], gotDue[i]);
    QCOMPARE(byNum.keys(), nums);
    QCOMPARE(byNum.values(), due);
    QCOMPARE(f->Footer->value(u"SUMORDER"_s), sumOrder);
    QCOMPARE(f->Footer->value(u"sumOplata"_s), sumDue);
    QCOMPARE(f->Footer->text(u"SUMORDER"_s).startsWith(quill::ui::formatCurrency(sumOrder)), true);

    // The text holds the filters chosen, in their order, before the period.
    const QString sql = DataDM->reportDataset(TDataDM::Report::VipZakaz).selectSql();
    const qsizetype where = sql.indexOf(u"\nwhere\n"_s);
    const qsizetype byState = sql.indexOf(u"idstatus=:idstatus and"_s);
    const qsizetype byPay = sql.indexOf(u"paystate=:paystate and"_s);
    const qsizetype period = sql.indexOf(u"(create_date>=:dtstart and create_date<=:dtend)"_s);
    QVERIFY(where > 0 && period > where);
    QCOMPARE(byState >= 0, state != 0);
    QCOMPARE(byPay >= 0, payState != 0);
    if (byState >= 0)
        QVERIFY(byState > where && byState < period);
    if (byPay >= 0)
        QVERIFY(byPay > std::max(where, byState) && byPay < period);
}

void TestReports::footerFollowsTheBackgroundFetch()
{
    // More orders than a refresh fetches at once: the grid's model brings the rest in slices,
    // and the sums under the grid hold every order once, after a second refresh too.
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(u"insert into CUST (ID, CUSTNAME) values (601, 'Клиент')"_s);
    const int orders = 2 * TGridFrame::kFirstRows + 50;
    const QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    db.exec(u"execute block as declare i integer = 0; begin while (i < %1) do begin"
            " insert into ORDERS (CREATE_DATE, IDCUST, SUMORDER, SUMPAY) values ('%2', 601, 10.25, 0.25);"
            " i = i + 1; end end"_s.arg(orders)
                .arg(sqlTime(first.startOfDay().addSecs(3600))));

    std::unique_ptr<ReportWindow> w(TfmBase::Create<TfmVipZakaz>(nullptr));
    TGridFrame *f = w->frmReport;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass > 0)
            QTest::mouseClick(w->cxButton1, Qt::LeftButton);
        QTRY_VERIFY(!f->Model->isFetching());
        QCOMPARE(f->Model->rowCount(), orders);
        QCOMPARE(f->Footer->value(u"SUMORDER"_s), 10.25 * orders);
        QCOMPARE(f->Footer->value(u"sumOplata"_s), 10.0 * orders);
    }
}

void TestReports::exportWritesTheWorkbook_data()
{
    QTest::addColumn<int>("orders");
    QTest::newRow("twelve-orders") << 12;
    QTest::newRow("empty") << 0;
}

void TestReports::exportWritesTheWorkbook()
{
    // The workbook of the order report: the title merged over A2:J2, row 3 merged and empty,
    // the head in row 4 with medium lines, the orders from row 5 with thin lines, numbers and
    // dates typed, the totals of I and J in the row after them; nothing after the head when
    // there is no order. The file is in the documents folder under the title and the
    // period, and goes to the program that opens it.
    QFETCH(int, orders);
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(u"insert into CUST (ID, CUSTNAME) values (601, 'Клиент')"_s);
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    double sum = 0, due = 0;
    for (int i = 0; i < orders; ++i) {
        const double order = 1000.5 + 100 * i, paid = i % 3 == 0 ? order : 250;
        addOrder(db, u"P-%1"_s.arg(10 + i), first.addDays(2 * i).startOfDay().addSecs(10 * 3600 + 60 * i), 6,
                 i % 3 == 0 ? 3 : 2, order, paid);
        sum += order;
        due += order - paid;
    }

    std::unique_ptr<ReportWindow> w(TfmBase::Create<TfmVipZakaz>(nullptr));
    OpenerDouble program(true);
    RecordedMessages messages;
    QTest::mouseClick(w->cxButton2, Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList{});
    const QString path =
        QDir(DataDM->UserDocFolder)
            .filePath(u"Отчёт о заказах %1-%2.xlsx"_s.arg(
                first.toString(u"dd.MM.yyyy"_s), first.addMonths(1).addDays(-1).toString(u"dd.MM.yyyy"_s)));
    QCOMPARE(w->exportPath(), path);
    QCOMPARE(program.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    QVERIFY(QFile::exists(path));

    const QJsonObject sheet = firstSheet(path);
    const QJsonObject cells = sheet.value(u"cells").toObject();
    auto cell = [&](const QString &ref) { return cells.value(ref).toObject(); };
    QStringList merged;
    for (const QJsonValue &range : sheet.value(u"merged").toArray())
        merged.append(range.toString());
    merged.sort();
    QCOMPARE(merged, (QStringList{u"A2:J2"_s, u"A3:J3"_s}));
    QCOMPARE(cell(u"A2"_s).value(u"value").toString(), u"Отчёт о заказах"_s);
    QVERIFY(cell(u"A2"_s).value(u"bold").toBool());
    QCOMPARE(cell(u"A2"_s).value(u"size").toDouble(), 16.0);
    QCOMPARE(cell(u"A2"_s).value(u"align").toString(), u"center"_s);
    QVERIFY(cell(u"A3"_s).value(u"value").toString().isEmpty());

    const QString columns = u"ABCDEFGHIJ"_s;
    QStringList head;
    for (QChar c : columns) {
        head.append(cell(c + u"4"_s).value(u"value").toString());
        QCOMPARE(cell(c + u"4"_s).value(u"line").toString(), u"medium"_s);
        QVERIFY2(sheet.value(u"widths").toObject().value(QString(c)).toDouble() > 0, qPrintable(QString(c)));
    }
    QCOMPARE(head, (QStringList{u"№ заказа"_s, u"Дата заказа"_s, u"Дата изменения"_s, u"Статус"_s,
                                u"Статус оплаты"_s, u"Клиент"_s, u"Полное наименование"_s, u"Скидка"_s,
                                u"Сумма заказа"_s, u"К оплате"_s}));
    for (int row = 5; row < 5 + orders; ++row)
        for (QChar c : columns)
            QVERIFY2(cell(c + QString::number(row)).value(u"border").toBool(),
                     qPrintable(c + QString::number(row)));

    if (orders == 0) {
        QCOMPARE(sheet.value(u"max_row").toInt(), 4);
        return;
    }
    const int totals = 5 + orders;
    QCOMPARE(totals, 17);
    QCOMPARE(sheet.value(u"max_row").toInt(), totals);
    QCOMPARE(cell(u"A5"_s).value(u"value").toString(), u"P-10"_s);
    QCOMPARE(cell(u"B5"_s).value(u"type").toString(), u"datetime"_s);
    QCOMPARE(cell(u"B5"_s).value(u"value").toString(), sqlTime(first.startOfDay().addSecs(10 * 3600)));
    QCOMPARE(cell(u"F5"_s).value(u"value").toString(), u"Клиент"_s);
    QCOMPARE(cell(u"I6"_s).value(u"type").toString(), u"float"_s);
    QCOMPARE(cell(u"I6"_s).value(u"value").toDouble(), 1100.5);
    QCOMPARE(cell(u"I6"_s).value(u"format").toString(), u"#,##0.00"_s);
    QCOMPARE(cell(u"J6"_s).value(u"value").toDouble(), 850.5);
    QCOMPARE(cell(u"H5"_s).value(u"value").toDouble(), 5.0);
    // Totals: numbers with two decimals, under I and J only, outside the lines.
    const QString row = QString::number(totals);
    QCOMPARE(cell(u"I"_s + row).value(u"value").toDouble(), sum);
    QCOMPARE(cell(u"J"_s + row).value(u"value").toDouble(), due);
    QCOMPARE(cell(u"I"_s + row).value(u"format").toString(), u"#,##0.00"_s);
    QVERIFY(!cell(u"I"_s + row).value(u"border").toBool());
    for (QChar c : columns.left(8))
        QVERIFY(cell(c + row).value(u"value").toVariant().isNull());
    const QString kept = quill::test::screenshotFolder() + u"/report-orders.xlsx"_s;
    QFile::remove(kept);
    QFile::copy(path, kept);
}

void TestReports::materialReportTotals()
{
    // A material sold twice (2 and 3 at 100 each) is one row of 5 for 500 in the grid and in
    // the workbook, whose totals then stand under B and C.
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(u"insert into CUST (ID, CUSTNAME) values (601, 'Клиент')"_s);
    db.exec(u"insert into MAT (ID, MATNAME, COST, QUANTITY) values (1, 'Фильтр', 100, 50)"_s);
    const QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    addOrder(db, u"P-1"_s, first.startOfDay().addSecs(9 * 3600), 2, 1, 500, 0);
    db.exec(u"insert into ORDMAT (IDORDER, IDMAT, OCNT, SUMM) select ID, 1, 2, 200 from ORDERS"_s);
    db.exec(u"insert into ORDMAT (IDORDER, IDMAT, OCNT, SUMM) select ID, 1, 3, 300 from ORDERS"_s);

    std::unique_ptr<ReportWindow> w(TfmBase::Create<TfmOtchetMaterial>(nullptr));
    QCOMPARE(quill::test::columnTexts(w->frmReport, "MATNAME"), QStringList{u"Фильтр"_s});
    QCOMPARE(quill::test::columnTexts(w->frmReport, "CNT"), QStringList{u"5"_s});
    QCOMPARE(quill::test::columnTexts(w->frmReport, "SUMPRICE"), QStringList{u"500,00"_s});

    OpenerDouble program(true);
    QTest::mouseClick(w->cxButton2, Qt::LeftButton);
    QCOMPARE(program.opened.size(), 1);
    const QJsonObject sheet = firstSheet(program.opened.first().toLocalFile());
    const QJsonObject cells = sheet.value(u"cells").toObject();
    auto cell = [&](const char *ref) { return cells.value(QString::fromLatin1(ref)).toObject(); };
    QCOMPARE(cell("A2").value(u"value").toString(), u"Отчёт о хитах материалов"_s);
    QCOMPARE(sheet.value(u"merged").toArray().size(), 2);
    QCOMPARE(cell("A4").value(u"value").toString(), u"Материал"_s);
    QCOMPARE(cell("B5").value(u"type").toString(), u"int"_s);
    QCOMPARE(cell("B5").value(u"value").toInt(), 5);
    QCOMPARE(cell("C5").value(u"value").toDouble(), 500.0);
    QVERIFY(cell("C5").value(u"border").toBool());
    QCOMPARE(cell("B6").value(u"value").toDouble(), 5.0);
    QCOMPARE(cell("C6").value(u"value").toDouble(), 500.0);
    QVERIFY(cell("A6").value(u"value").toVariant().isNull());
    QCOMPARE(sheet.value(u"max_row").toInt(), 6);
}

void TestReports::exportWithoutProgramOrFolder_data()
{
    QTest::addColumn<bool>("folderBlocked");
    QTest::newRow("no-program-opens-it") << false;
    QTest::newRow("folder-cannot-be-made") << true;
}

void TestReports::exportWithoutProgramOrFolder()
{
    // Without a program for the file the user is told where it is; a file that cannot be
    // written is "Ошибка создания отчёта!" with its cause, and nothing is opened.
    QFETCH(bool, folderBlocked);
    UiDatabase db(UiDatabase::Scripts::Carried);
    const QString folder = QDir::cleanPath(DataDM->UserDocFolder);
    QDir().mkpath(QFileInfo(folder).absolutePath());
    if (folderBlocked) {
        QDir(folder).removeRecursively();
        QFile blocker(folder); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    std::unique_ptr<ReportWindow> w(TfmBase::Create<TfmOtchetUslug>(nullptr));
    OpenerDouble program(false);
    RecordedMessages messages;
    QTest::mouseClick(w->cxButton2, Qt::LeftButton);
    QCOMPARE(messages.count(), 1);
    const QString text = messages.texts().first();
    if (folderBlocked) {
        QVERIFY2(text.startsWith(u"Ошибка создания отчёта!\r\n"_s), qPrintable(text));
        QVERIFY(program.opened.isEmpty());
    } else {
        QVERIFY2(text.contains(QDir::toNativeSeparators(w->exportPath())), qPrintable(text));
        QVERIFY(QFile::exists(w->exportPath()));
        QCOMPARE(program.opened.size(), 1);
    }
}

void TestReports::mainWindowOpensEachOnceMaximised_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("form");
    QTest::newRow("orders") << u"actOtchetVipZakaz"_s << u"fmVipZakaz"_s;
    QTest::newRow("services") << u"actOtchetUslug"_s << u"fmOtchetUslug"_s;
    QTest::newRow("materials") << u"actOtchetMaterial"_s << u"fmOtchetMaterial"_s;
}

void TestReports::mainWindowOpensEachOnceMaximised()
{
    // One window per report, captioned as its action; maximised at every opening, even when
    // it was last closed restored.
    QFETCH(QString, action);
    QFETCH(QString, form);
    UiDatabase db(UiDatabase::Scripts::Carried);
    TMainFM w;
    w.resize(1000, 700);
    w.show();
    auto *a = w.findChild<QAction *>(action);
    QVERIFY(a);
    a->trigger();
    a->trigger();
    QCOMPARE(w.mdiArea->subWindowList().size(), 1);
    TfmBase *report = w.childFor(a);
    QVERIFY(report);
    QCOMPARE(report->objectName(), form);
    QCOMPARE(report->windowTitle(), a->text());
    auto *frame = qobject_cast<QMdiSubWindow *>(report->parentWidget());
    QVERIFY(frame && frame->isMaximized());
    QVERIFY(w.grab().save(quill::test::screenshotFolder() + u"/main-window-"_s + form + u".png"_s));

    frame->showNormal();
    frame->setGeometry(10, 10, 400, 300);
    QPointer<TfmBase> closed(report);
    frame->close();
    QTRY_VERIFY(closed.isNull());
    a->trigger();
    frame = qobject_cast<QMdiSubWindow *>(w.childFor(a)->parentWidget());
    QVERIFY(frame && frame->isMaximized());
}

QUILL_TEST_MAIN(TestReports)
#include "tst_reports.moc"
