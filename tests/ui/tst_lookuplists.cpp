#include "Editors.h"
#include "GridModel.h"
#include "GridView.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uCustFM.h"
#include "uDataDM.h"
#include "uEmployeeFM.h"
#include "uGridFrame.h"
#include "uOrderFM.h"
#include "uOrdersCardFM.h"
#include "uPaymentFM.h"
#include "uSalaryCardFM.h"
#include "uSalaryFM.h"
#include "uStoreFM.h"

#include <QAction>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using quill::test::columnTexts;
using quill::test::RecordedMessages;
using quill::test::ScriptedAsker;
using quill::test::UiDatabase;
using quill::test::WhenModal;

namespace {

constexpr char kCust[] = "IDCUST_LKP_CUST_F_CUSTNAME";
constexpr char kEmployee[] = "IDEMPL_LKP_EMPL_F_EMPLNAME";

// Иванов (701) took material in a stock operation and paid once; Петров served a closed
// order of 300 at 10 % today and was paid 10 of it, so 20 is still owed to him. Петрова and
// Орлов are the names the filters below leave in their lists.
void addShop(UiDatabase &db)
{
    db.exec(QStringLiteral("insert into CUST (ID, CUSTNAME) values (701, 'Иванов Петр')"));
    db.exec(QStringLiteral("insert into CUST (ID, CUSTNAME) values (702, 'Петрова Анна')"));
    db.exec(QStringLiteral("insert into MAT (ID, MATNAME, QUANTITY) values (1, 'Фильтр', 20)"));
    db.exec(QStringLiteral("insert into STOREMAT (ID, IDOTYPE, IDCUST) values (51, 1, 701)"));
    db.exec(QStringLiteral("insert into STORE (IDSTOREMAT, IDMAT, QUANTITY) values (51, 1, 3)"));
    db.exec(QStringLiteral(
        "insert into PAY (PAYNUM, PTYPE, PURPOSE, IDCUST, SUMM) values ('PAY-1', 1, 1, 701, 100)"));
    for (const char *name : {"Петров И.И.", "Орлов О.О."})
        db.exec(QStringLiteral("insert into EMPLS (EMPLNAME, IDPOS, IDESTAT, PERCSERV, PERCMAT) "
                               "values ('%1', 1, 1, 10, 10)")
                    .arg(QString::fromUtf8(name)));
    db.exec(QStringLiteral("insert into SERV (SERVNAME, COST, HOURS) values ('Шиномонтаж', 300, 1)"));
    db.exec(QStringLiteral("insert into ORDERS (NUM) values ('Z-1')"));
    db.exec(QStringLiteral(
        "insert into ORDSERV (IDORDER, IDSERV, IDEMPL) values ((select ID from ORDERS where NUM = 'Z-1'), "
        "(select ID from SERV where COST = 300), (select ID from EMPLS where EMPLNAME = 'Петров И.И.'))"));
    db.exec(QStringLiteral("update ORDERS set IDSTATUS = 6 where NUM = 'Z-1'"));
    db.exec(QStringLiteral("insert into SALARY (IDEMPL, SUMM) values "
                           "((select ID from EMPLS where EMPLNAME = 'Петров И.И.'), 10)"));
}

// What a lookup editor of a card shows.
QString editorText(QWidget *card, const char *field)
{
    auto *editor =
        card->findChild<quill::ui::LookupCombo *>(QStringLiteral("TCX") + QString::fromLatin1(field));
    return editor ? editor->currentText() : QStringLiteral("<no editor>");
}

// Opens the card of the frame's first row and returns what read(card) finds there; the card is
// cancelled, its row unsaved.
QStringList fromCard(TGridFrame *frame, const std::function<QStringList(QWidget *)> &read)
{
    QStringList found;
    frame->GridView->setCurrentIndex(frame->Model->index(0, 0));
    WhenModal card([&](QWidget *w) {
        found = read(w);
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
    });
    frame->actEdit->trigger();
    return card.ran() ? found : QStringList{QStringLiteral("<no card>")};
}

// The names the window (the data tag) shows, read through a fresh instance of it.
QStringList namesShown(const QByteArray &window)
{
    QStringList names;
    if (window.startsWith("stock")) {
        QPointer<TStoreFM> form = TfmBase::Create<TStoreFM>(nullptr);
        if (window == "stock-journal")
            names =
                columnTexts(form->frmStore, kCust)
                << form->lcbCustName->itemText(form->lcbCustName->findText(QStringLiteral("Иванов Петр")));
        else
            names =
                fromCard(form->frmStore, [](QWidget *card) { return QStringList{editorText(card, kCust)}; });
        delete form;
    } else if (window == "cash-book") {
        QPointer<TPaymentFM> form = TfmBase::Create<TPaymentFM>(nullptr);
        names = columnTexts(form->frmPayments, kCust);
        delete form;
    } else {
        QPointer<TSalaryFM> form = TfmBase::Create<TSalaryFM>(nullptr);
        if (window == "salary-journal")
            names = columnTexts(form->frmSalary, kEmployee);
        else if (window == "salary-card")
            names = fromCard(form->frmSalary,
                             [](QWidget *card) { return QStringList{editorText(card, kEmployee)}; });
        else
            names = fromCard(form->frmSalary, [](QWidget *card) {
                return columnTexts(qobject_cast<TSalaryCardFM *>(card)->frmEmpl, kEmployee);
            });
        delete form;
    }
    names.removeAll(QString());
    names.sort();
    return names;
}

} // namespace

class TestLookupLists : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void namesWhileTheirListIsFiltered_data();
    void namesWhileTheirListIsFiltered();
    void namesFollowTheirList();
    void customerFilterReadsItsNamesWhenUsed_data();
    void customerFilterReadsItsNamesWhenUsed();
    void masterLeavesTheStaffFilter();
};

void TestLookupLists::namesWhileTheirListIsFiltered_data()
{
    QTest::addColumn<QStringList>("names");
    const QStringList ivanov{QStringLiteral("Иванов Петр")};
    QTest::newRow("stock-journal") << (ivanov + ivanov); // the grid and the customer filter
    QTest::newRow("stock-card") << ivanov;
    QTest::newRow("cash-book") << ivanov;
    QTest::newRow("salary-journal") << QStringList{QStringLiteral("Петров И.И.")};
    QTest::newRow("salary-card") << QStringList{QStringLiteral("Петров И.И.")};
    QTest::newRow("debt-list") << QStringList{QStringLiteral("Орлов О.О."), QStringLiteral("Петров И.И.")};
}

// A window that shows customer or employee names shows them all while the customer and the
// employee list are filtered down to other names, and after those windows have closed.
void TestLookupLists::namesWhileTheirListIsFiltered()
{
    QFETCH(QStringList, names);
    UiDatabase db(UiDatabase::Scripts::Carried);
    addShop(db);
    ScriptedAsker asker;
    for (int i = 0; i < 4; ++i)
        asker.queue(false); // nothing looked at is saved
    RecordedMessages messages;
    QPointer<TCustFM> customers = TfmBase::Create<TCustFM>(nullptr);
    QPointer<TEmployeeFM> staff = TfmBase::Create<TEmployeeFM>(nullptr);
    quill::test::useFilter(customers, QStringLiteral("edClientName"), QStringLiteral("Петрова"));
    quill::test::useFilter(staff, QStringLiteral("edEmplName"), QStringLiteral("Орлов"));
    QTRY_COMPARE(columnTexts(customers->frmCust, "CUSTNAME"), QStringList{QStringLiteral("Петрова Анна")});
    QTRY_COMPARE(columnTexts(staff->frmEmployee, "EMPLNAME"), QStringList{QStringLiteral("Орлов О.О.")});

    QCOMPARE(namesShown(QTest::currentDataTag()), names);
    // The filtered lists still show what their filters let through.
    QCOMPARE(columnTexts(customers->frmCust, "CUSTNAME"), QStringList{QStringLiteral("Петрова Анна")});
    QCOMPARE(columnTexts(staff->frmEmployee, "EMPLNAME"), QStringList{QStringLiteral("Орлов О.О.")});

    customers->close();
    staff->close();
    QTRY_VERIFY(!customers && !staff);
    QCOMPARE(namesShown(QTest::currentDataTag()), names);
    QCOMPARE(messages.texts(), QStringList{});
}

// A name changed in the customer window (whose list is read again after the save) is offered
// by the order list's customer filter when it drops down and shows in the stock journal at
// its next refresh; reading the journal again reads no customer anew while the customer list
// has not been read since.
void TestLookupLists::namesFollowTheirList()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addShop(db);
    RecordedMessages messages;
    QPointer<TCustFM> customers = TfmBase::Create<TCustFM>(nullptr);
    QPointer<TStoreFM> journal = TfmBase::Create<TStoreFM>(nullptr);
    QCOMPARE(columnTexts(journal->frmStore, kCust), QStringList{QStringLiteral("Иванов Петр")});
    quill::Dataset *names = db.dm().lookupList(u"spCustOpen");
    QSignalSpy read(names, &quill::Dataset::opened);
    journal->frmStore->actRefresh->trigger();
    QCOMPARE(read.count(), 0);

    QPointer<TOrderFM> orders = TfmBase::Create<TOrderFM>(nullptr);

    db.exec(QStringLiteral("update CUST set CUSTNAME = 'Иванов Пётр' where ID = 701"));
    customers->frmCust->actRefresh->trigger();
    orders->lcbCust->showPopup(); // the order list's customer filter dropped down
    QVERIFY(orders->lcbCust->findText(QStringLiteral("Иванов Пётр")) > 0);
    orders->lcbCust->hidePopup();
    journal->frmStore->actRefresh->trigger();
    QCOMPARE(columnTexts(journal->frmStore, kCust), QStringList{QStringLiteral("Иванов Пётр")});
    QCOMPARE(journal->lcbCustName->findText(QStringLiteral("Иванов Пётр")) > 0, true);
    QCOMPARE(messages.texts(), QStringList{});
    delete orders;
    delete journal;
    delete customers;
}

void TestLookupLists::customerFilterReadsItsNamesWhenUsed_data()
{
    QTest::addColumn<bool>("droppedDown"); // else another window asks for the customer by name
    QTest::newRow("dropped-down") << true;
    QTest::newRow("asked-for-by-name") << false;
}

// The order list opens without reading the customer names again while they have changed (the
// customer window read its list since): its customer filter starts with no choice. The names
// are read when the filter drops down, or when another window asks the list for a customer
// by name, and a customer added since is there.
void TestLookupLists::customerFilterReadsItsNamesWhenUsed()
{
    QFETCH(bool, droppedDown);
    UiDatabase db(UiDatabase::Scripts::Carried);
    addShop(db);
    RecordedMessages messages;
    QPointer<TCustFM> customers = TfmBase::Create<TCustFM>(nullptr);
    quill::Dataset *names = db.dm().lookupSource(u"dsCustOpen"); // read once
    QVERIFY(names && names->isOpen());
    db.exec(QStringLiteral("insert into CUST (ID, CUSTNAME) values (703, 'Сидоров Иван')"));
    customers->frmCust->actRefresh->trigger();
    QSignalSpy read(names, &quill::Dataset::opened);

    QPointer<TOrderFM> orders = TfmBase::Create<TOrderFM>(nullptr);
    QCOMPARE(read.count(), 0);
    QVERIFY(orders->lcbCust->keyValue().isNull());
    if (droppedDown) {
        QTest::keyClick(orders->lcbCust, Qt::Key_F4);
        QVERIFY(orders->lcbCust->findText(QStringLiteral("Сидоров Иван")) > 0);
        orders->lcbCust->hidePopup();
    } else {
        orders->ApplyFilter({.Cust = QStringLiteral("Сидоров Иван")});
        QCOMPARE(orders->lcbCust->keyValue().toInt(), 703);
        QCOMPARE(orders->lcbCust->currentText(), QStringLiteral("Сидоров Иван"));
    }
    QCOMPARE(read.count(), 1);
    QCOMPARE(messages.texts(), QStringList{});
    delete orders;
    delete customers;
}

// The order card offers every employee as master while the staff window is filtered, and
// the staff window keeps showing what its filter lets through.
void TestLookupLists::masterLeavesTheStaffFilter()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addShop(db);
    db.exec(QStringLiteral("insert into ORDERS (NUM, IDSTATUS) values ('Z-2', 2)"));
    ScriptedAsker asker;
    asker.queue(false);
    RecordedMessages messages;
    QPointer<TEmployeeFM> staff = TfmBase::Create<TEmployeeFM>(nullptr);
    quill::test::useFilter(staff, QStringLiteral("edEmplName"), QStringLiteral("Орлов"));
    QTRY_COMPARE(columnTexts(staff->frmEmployee, "EMPLNAME"), QStringList{QStringLiteral("Орлов О.О.")});
    QPointer<TOrderFM> orders = TfmBase::Create<TOrderFM>(nullptr);
    QVERIFY(orders->frmOrders->dataset()->locate(u"NUM", QStringLiteral("Z-2")));
    bool offered = false;
    WhenModal card([&](QWidget *w) {
        auto *order = qobject_cast<TOrdersCardFM *>(w);
        offered = order && order->lcbMaster->findText(QStringLiteral("Петров И.И.")) > 0;
        if (order)
            order->ClickCancel();
    });
    orders->frmOrders->actEdit->trigger();
    QVERIFY(card.ran());
    QVERIFY(offered);
    QCOMPARE(columnTexts(staff->frmEmployee, "EMPLNAME"), QStringList{QStringLiteral("Орлов О.О.")});
    QCOMPARE(messages.texts(), QStringList{});
    delete orders;
    delete staff;
}

QUILL_TEST_MAIN(TestLookupLists)
#include "tst_lookuplists.moc"
