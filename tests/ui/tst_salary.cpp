#include "Editors.h"
#include "GridModel.h"
#include "GridView.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uDataDM.h"
#include "uGridFrame.h"
#include "uSalaryCardFM.h"
#include "uSalaryFM.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

using quill::test::columnTexts;
using quill::test::RecordedMessages;
using quill::test::ScriptedAsker;
using quill::test::UiDatabase;
using quill::test::WhenModal;

namespace {

constexpr char kEmployee[] = "IDEMPL_LKP_EMPL_F_EMPLNAME";

// Today Петров served a closed order for 300 at 10 % (owed 30); Орлов was paid 200 for
// nothing (owed -200).
void addWork(UiDatabase &db)
{
    db.exec(QStringLiteral("insert into SERV (SERVNAME, COST, HOURS) values ('Шиномонтаж', 300, 1)"));
    for (const char *name : {"Петров И.И.", "Орлов О.О."})
        db.exec(QStringLiteral("insert into EMPLS (EMPLNAME, IDPOS, IDESTAT, PERCSERV, PERCMAT) "
                               "values ('%1', 1, 1, 10, 10)")
                    .arg(QString::fromUtf8(name)));
    db.exec(QStringLiteral("insert into ORDERS (NUM) values ('Z-1')"));
    db.exec(QStringLiteral(
        "insert into ORDSERV (IDORDER, IDSERV, IDEMPL) values ((select ID from ORDERS where NUM = 'Z-1'), "
        "(select ID from SERV where COST = 300), (select ID from EMPLS where EMPLNAME = 'Петров И.И.'))"));
    db.exec(QStringLiteral("update ORDERS set IDSTATUS = 6 where NUM = 'Z-1'"));
    db.exec(QStringLiteral("insert into SALARY (IDEMPL, SUMM) values "
                           "((select ID from EMPLS where EMPLNAME = 'Орлов О.О.'), 200)"));
}

int employee(UiDatabase &db, const QString &name)
{
    return db.scalar(QStringLiteral("select ID from EMPLS where EMPLNAME = '%1'").arg(name)).toInt();
}

// The debt list's row of an employee, -1 when none.
int debtRow(TSalaryCardFM *card, int empl)
{
    quill::Dataset *debts = card->frmEmpl->dataset();
    for (int row = 0; row < debts->recordCount(); ++row)
        if (debts->value(row, debts->fieldIndex(QString::fromLatin1(kEmployee))).toInt() == empl)
            return row;
    return -1;
}

// Moves to a row of the debt list as the user does, through the grid.
void moveTo(TSalaryCardFM *card, int row)
{
    QVERIFY(row >= 0);
    TGridFrame *f = card->frmEmpl;
    f->GridView->setCurrentIndex(f->Model->index(row, f->Model->columnOfField(u"SUMM")));
    QCOMPARE(f->dataset()->currentRow(), row);
}

// The payment the card edits: employee and amount.
std::pair<int, double> payment(TSalaryCardFM *card)
{
    return {card->Dataset->value(QString::fromLatin1(kEmployee)).toInt(),
            card->Dataset->value(QStringLiteral("SUMM")).toDouble()};
}

// Triggers a frame action that opens the card and runs f on the card once it is shown.
void onCard(QAction *action, const std::function<void(TSalaryCardFM *)> &f)
{
    WhenModal modal([&](QWidget *w) {
        auto *card = qobject_cast<TSalaryCardFM *>(w);
        QVERIFY(card);
        f(card);
    });
    action->trigger();
    QVERIFY(modal.ran());
}

} // namespace

class TestSalary : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void journalFilter_data();
    void journalFilter();
    void newPaymentFromTheDebtList();
    void periodChangeRefreshesTheDebts();
    void storedPaymentKeepsItsValues();
    void storedPaymentLookedAt_data();
    void storedPaymentLookedAt();
};

void TestSalary::journalFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none") << QString() << QStringList{QStringLiteral("Орлов О.О."), QString()};
    QTest::newRow("name") << QStringLiteral("рлов") << QStringList{QStringLiteral("Орлов О.О."), QString()};
    QTest::newRow("longer-than-the-parameter") << QString(40, u'Ж') << QStringList{QString()};
}

// The journal's last 30 days up to now under the employee filter (a payment without an
// employee always passes); the filter holds at most 28 characters, so typing never makes
// the refresh fail.
void TestSalary::journalFilter()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    UiDatabase db(UiDatabase::Scripts::Carried);
    addWork(db);
    db.exec(QStringLiteral("insert into SALARY (SUMM) values (10)"));
    RecordedMessages messages;
    const QDateTime before = QDateTime::currentDateTime();
    QPointer<TSalaryFM> form = TfmBase::Create<TSalaryFM>(nullptr);
    TGridFrame *f = form->frmSalary;
    QCOMPARE(f->RightsKey(), QStringLiteral("SalaryFM.frmSalary"));
    QCOMPARE(f->gbGrid->title(), QStringLiteral("Выплаты"));
    QCOMPARE(form->deUp->date(), before.date().addDays(-30));
    QCOMPARE(form->deTo->date(), before.date());
    for (int c : f->GridView->visibleColumns())
        QVERIFY(f->Model->headerData(c, Qt::Horizontal).toString() != f->Model->column(c).spec.name);
    form->edEmplName->setFocus();
    quill::test::typeText(form->edEmplName, typed);
    QCOMPARE(form->edEmplName->text().size(), std::min<qsizetype>(typed.size(), 28));
    const auto names = [f] {
        QStringList n = columnTexts(f, kEmployee);
        n.sort();
        std::reverse(n.begin(), n.end());
        return n;
    };
    QTRY_COMPARE(names(), expected);
    // A keystroke beyond the limit is refused with a hint naming it, and nothing else is said.
    for (const QString &said : messages.texts())
        QCOMPARE(said, QStringLiteral("Фильтр «Сотрудник»: не более 28 символов"));
    if (QTest::currentDataTag() == QByteArrayView("none")) {
        QCoreApplication::processEvents();
        QVERIFY(form->grab().save(quill::test::screenshotFolder() + QStringLiteral("/salary-window.png")));
    }
    delete form;
}

// A new payment is filled at once from the debt row current after the first refresh; every
// row reached replaces employee and amount (a negative debt too); the amount can be typed
// over, and the last values are saved.
void TestSalary::newPaymentFromTheDebtList()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addWork(db);
    const int petrov = employee(db, QStringLiteral("Петров И.И."));
    const int orlov = employee(db, QStringLiteral("Орлов О.О."));
    ScriptedAsker asker;
    RecordedMessages messages;
    QPointer<TSalaryFM> form = TfmBase::Create<TSalaryFM>(nullptr);
    const QDateTime before = QDateTime::currentDateTime();
    onCard(form->frmSalary->actAdd, [&](TSalaryCardFM *card) {
        QCOMPARE(card->windowTitle(), QStringLiteral("Новая операция"));
        QCOMPARE(card->deUp->date(), before.date().addDays(-30));
        QCOMPARE(card->deTo->date(), before.date());
        TGridFrame *f = card->frmEmpl;
        QCOMPARE(f->RightsKey(), QStringLiteral("SalaryCardFM.frmEmpl"));
        QCOMPARE(f->gbGrid->title(), QStringLiteral("Задолженность перед сотрудниками"));
        for (QAction *a : {f->actAdd, f->actEdit, f->actDel})
            QVERIFY(!a->isEnabled());
        QCOMPARE(f->Model->rowCount(), 2);
        quill::Dataset *debts = f->dataset();
        QCOMPARE(payment(card), (std::pair{debts->value(QString::fromLatin1(kEmployee)).toInt(),
                                           debts->value(QStringLiteral("SUMM")).toDouble()}));

        moveTo(card, debtRow(card, petrov));
        QCOMPARE(payment(card), (std::pair{petrov, 30.0}));
        moveTo(card, debtRow(card, orlov));
        QCOMPARE(payment(card), (std::pair{orlov, -200.0}));
        auto *editor = card->findChild<QComboBox *>(QStringLiteral("TCX") + QString::fromLatin1(kEmployee));
        QCOMPARE(editor->currentText(), QStringLiteral("Орлов О.О."));
        QCoreApplication::processEvents(); // pending layout, before the picture
        QVERIFY(card->grab().save(quill::test::screenshotFolder() + QStringLiteral("/salary-card.png")));

        auto *amount = card->findChild<quill::ui::CurrencyEdit *>(QStringLiteral("TCXSUMM"));
        amount->setFocus();
        amount->selectAll();
        quill::test::typeText(amount, QStringLiteral("150"));
        card->ClickOK();
    });
    QCOMPARE(messages.texts(), QStringList{});
    const int id = db.scalar(QStringLiteral("select max(ID) from SALARY")).toInt();
    QCOMPARE(db.scalar(QStringLiteral("select IDEMPL from SALARY where ID = %1").arg(id)).toInt(), orlov);
    QCOMPARE(db.scalar(QStringLiteral("select SUMM from SALARY where ID = %1").arg(id)).toDouble(), 150.0);
    QCOMPARE(db.scalar(QStringLiteral("select PAYNUM from SALARY where ID = %1").arg(id)).toString(),
             QStringLiteral("SAL-%1").arg(20000 + id));
    delete form;
}

// A change of the card's period refreshes the debts (once the filter delay has passed) and
// fills the payment from the row then current.
void TestSalary::periodChangeRefreshesTheDebts()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addWork(db);
    const int petrov = employee(db, QStringLiteral("Петров И.И."));
    ScriptedAsker asker;
    RecordedMessages messages;
    QPointer<TSalaryFM> form = TfmBase::Create<TSalaryFM>(nullptr);
    onCard(form->frmSalary->actAdd, [&](TSalaryCardFM *card) {
        moveTo(card, debtRow(card, petrov));
        QCOMPARE(payment(card), (std::pair{petrov, 30.0}));
        card->deTo->setDate(QDate::currentDate().addDays(-1)); // today's work is left out
        QTRY_COMPARE(payment(card), (std::pair{petrov, 0.0}));
        QCOMPARE(card->frmEmpl->dataset()->currentRow(), debtRow(card, petrov));
        card->ClickOK();
    });
    QCOMPARE(messages.texts(), QStringList{});
    delete form;
}

// Looking at a stored payment and confirming it keeps its employee and amount, whatever debt
// row is current; moving in the list copies as for a new one. Once the card is gone, moving
// in the shared debt list changes no payment.
void TestSalary::storedPaymentKeepsItsValues()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addWork(db);
    const int petrov = employee(db, QStringLiteral("Петров И.И."));
    const int orlov = employee(db, QStringLiteral("Орлов О.О."));
    const int id = db.scalar(QStringLiteral("select max(ID) from SALARY")).toInt();
    ScriptedAsker asker;
    RecordedMessages messages;
    QPointer<TSalaryFM> form = TfmBase::Create<TSalaryFM>(nullptr);
    QVERIFY(form->frmSalary->dataset()->locate(u"ID", id));
    asker.queue(false);
    onCard(form->frmSalary->actEdit, [&](TSalaryCardFM *card) {
        QCOMPARE(card->windowTitle(), QStringLiteral("Редактировать операцию"));
        QCOMPARE(payment(card), (std::pair{orlov, 200.0}));
        moveTo(card, debtRow(card, petrov)); // leaves the list there for the next card
        card->ClickCancel();
    });

    QVERIFY(form->frmSalary->dataset()->locate(u"ID", id));
    onCard(form->frmSalary->actEdit, [&](TSalaryCardFM *card) {
        QCOMPARE(card->frmEmpl->dataset()->currentRow(), debtRow(card, petrov));
        QCOMPARE(payment(card), (std::pair{orlov, 200.0}));
        card->ClickOK();
    });
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(db.scalar(QStringLiteral("select IDEMPL from SALARY where ID = %1").arg(id)).toInt(), orlov);
    QCOMPARE(db.scalar(QStringLiteral("select SUMM from SALARY where ID = %1").arg(id)).toDouble(), 200.0);

    quill::Dataset *list = form->frmSalary->dataset();
    QVERIFY(list->locate(u"ID", id));
    quill::Dataset *debts = db.dm().dataset(u"spSalaryMain");
    debts->setCurrentRow(debts->currentRow() == 0 ? 1 : 0);
    QCOMPARE(list->state(), quill::Dataset::State::Browse);
    QCOMPARE(list->value(QString::fromLatin1(kEmployee)).toInt(), orlov);
    delete form;
}

void TestSalary::storedPaymentLookedAt_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("amount");    // typed over the stored one; empty: left alone
    QTest::addColumn<QDateTime>("newDate"); // given in the date editor; invalid: left alone
    QTest::newRow("cancelled") << false << QString() << QDateTime();
    QTest::newRow("confirmed") << true << QString() << QDateTime();
    QTest::newRow("amount-edited") << true << QStringLiteral("150") << QDateTime();
    QTest::newRow("date-edited") << true << QString() << QDateTime(QDate(2026, 2, 1), QTime(15, 30));
}

// A stored salary payment opened and cancelled asks nothing; confirmed it keeps its employee
// and its date unless the user changed them.
void TestSalary::storedPaymentLookedAt()
{
    QFETCH(bool, confirm);
    QFETCH(QString, amount);
    QFETCH(QDateTime, newDate);
    UiDatabase db(UiDatabase::Scripts::Carried);
    addWork(db);
    const int orlov = employee(db, QStringLiteral("Орлов О.О."));
    const int id = db.scalar(QStringLiteral("select max(ID) from SALARY")).toInt();
    const QDateTime paid(QDate(2026, 1, 15), QTime(10, 20, 30));
    db.exec(QStringLiteral("update SALARY set PAY_DATE = '15.01.2026 10:20:30' where ID = %1").arg(id));
    ScriptedAsker asker;
    RecordedMessages messages;
    QPointer<TSalaryFM> form = TfmBase::Create<TSalaryFM>(nullptr);
    form->deUp->setDate(QDate(2026, 1, 1));
    QTRY_VERIFY(form->frmSalary->dataset()->locate(u"ID", id));
    onCard(form->frmSalary->actEdit, [&](TSalaryCardFM *card) {
        QCOMPARE(card->Dataset->state(), quill::Dataset::State::Browse);
        if (!amount.isEmpty())
            quill::test::retype(card, QStringLiteral("SUMM"), amount);
        if (newDate.isValid())
            card->findChild<QDateTimeEdit *>(QStringLiteral("TCXPAY_DATE"))->setDateTime(newDate);
        confirm ? card->ClickOK() : card->ClickCancel();
    });
    QCOMPARE(asker.asked(), QStringList{});
    QCOMPARE(messages.texts(), QStringList{});
    const QString row = QStringLiteral(" from SALARY where ID = %1").arg(id);
    QCOMPARE(db.scalar(QStringLiteral("select IDEMPL") + row).toInt(), orlov);
    QCOMPARE(db.scalar(QStringLiteral("select SUMM") + row).toDouble(),
             amount.isEmpty() ? 200.0 : amount.toDouble());
    QCOMPARE(db.scalar(QStringLiteral("select PAY_DATE") + row).toDateTime(),
             newDate.isValid() ? newDate : paid);
    delete form;
}

QUILL_TEST_MAIN(TestSalary)
#include "tst_salary.moc"
