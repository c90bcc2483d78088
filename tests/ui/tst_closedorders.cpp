// The order card over a closed order, as staff meet it: every field read-only but the comment
// (and the state, for a role that may reopen), the lines only to look at; a comment still
// saved; the order taken out of "Закрыт" by a role with the right; an order that owes something
// closed only after the question about its debt; a closed order's deletion refused in the
// database's words.

#include "Editors.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uDataDM.h"
#include "uGridFrame.h"
#include "uOrderFM.h"
#include "uOrdersCardFM.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

using quill::test::RecordedMessages;
using quill::test::ScriptedAsker;
using quill::test::UiDatabase;
using quill::test::WhenModal;

namespace {

const QString kClosed = QStringLiteral("Заказ закрыт: изменять его нельзя");

// Order Z-1 in work: a service line of 1000 by the master (10 % of services); closed when asked.
int addOrder(UiDatabase &db, bool closed)
{
    db.exec(QStringLiteral("insert into SERV (SERVNAME, HOURS, COST) values ('Диагностика', 1, 1000)"));
    db.exec(QStringLiteral("insert into EMPLS (EMPLNAME, PERCSERV, PERCMAT) values ('Петров', 10, 5)"));
    db.exec(
        QStringLiteral("insert into ORDERS (NUM, CREATE_DATE, IDSTATUS) values ('Z-1', '%1', 2)")
            .arg(QDateTime::currentDateTime().addDays(-1).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    const int order = db.scalar(QStringLiteral("select ID from ORDERS where NUM = 'Z-1'")).toInt();
    db.exec(
        QStringLiteral("insert into ORDSERV (IDORDER, IDSERV, OHOURS, IDEMPL) values (%1, (select ID from "
                       "SERV), 1, (select ID from EMPLS))")
            .arg(order));
    if (closed)
        db.exec(QStringLiteral("update ORDERS set IDSTATUS = 6 where ID = %1").arg(order));
    return order;
}

// The editor the card generated for a field.
QWidget *editor(QWidget *card, const char *field)
{
    return card->findChild<QWidget *>(QStringLiteral("TCX") + QString::fromLatin1(field));
}

// The card of Z-1 opened from the order list; work runs on it while it is shown, then the card
// is cancelled unless work closed it.
void editOrder(UiDatabase &, const std::function<void(TOrdersCardFM *)> &work)
{
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    QVERIFY(list->frmOrders->dataset()->locate(u"NUM", QStringLiteral("Z-1")));
    WhenModal edit([&](QWidget *w) {
        auto *card = qobject_cast<TOrdersCardFM *>(w);
        QVERIFY(card);
        work(card);
        if (card->isVisible() && card->ModalResult() == TfmDialog::mrNone)
            card->ClickCancel();
    });
    list->frmOrders->actEdit->trigger();
    QVERIFY(edit.ran());
    delete list;
}

void chooseState(TOrdersCardFM *card, const QString &state)
{
    auto *combo = qobject_cast<quill::ui::LookupCombo *>(editor(card, "IDSTATUS_LKP_OSTATE_F_STATENAME"));
    QVERIFY(combo);
    const int index = combo->findText(state, Qt::MatchExactly);
    QVERIFY2(index > 0, qPrintable(state));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Role 2's right on reopening a closed order.
void setReopenRight(UiDatabase &db, int right)
{
    db.exec(
        QStringLiteral("update ROLES_ACTIONS set ID_RIGHTS = %1 where ID_ROLE = 2 and ID_ACTION = (select ID "
                       "from ACTIONS where TACTION = 'OrdersCardFM.Reopen')")
            .arg(right));
}

QStringList plain(const QStringList &texts)
{
    QStringList out;
    for (const QString &t : texts)
        out << QString(t).replace(QChar(0xA0), u' ');
    return out;
}

} // namespace

class TestClosedOrders : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void closedCardOffersOnlyTheComment_data();
    void closedCardOffersOnlyTheComment();
    void reopenedByARoleWithTheRight_data();
    void reopenedByARoleWithTheRight();
    void closingInDebtIsAsked_data();
    void closingInDebtIsAsked();
    void closedOrderIsNotDeleted();
};

void TestClosedOrders::closedCardOffersOnlyTheComment_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("stateOffered"); // the role may reopen
    QTest::newRow("administrator") << 1 << true;
    // The operator changes order lines by its rights, but not a closed order's.
    QTest::newRow("operator") << 2 << false;
}

void TestClosedOrders::closedCardOffersOnlyTheComment()
{
    QFETCH(int, role);
    QFETCH(bool, stateOffered);
    UiDatabase db(UiDatabase::Scripts::Carried);
    const int order = addOrder(db, true);
    CurrentRoleID = role;
    RecordedMessages messages;
    ScriptedAsker asker;
    asker.queue(quill::ui::Answer::No); // were the save refused, the card left without saving
    editOrder(db, [&](TOrdersCardFM *card) {
        QVERIFY(card->IsClosed());
        QVERIFY(card->windowTitle().endsWith(QStringLiteral("(заказ закрыт)")));
        for (const char *field :
             {"NUM", "CREATE_DATE", "REG", "DLG_IDCUST", "DISCOUNT", "MARK_LKP_MARK_F_MARKNAME"})
            QVERIFY2(editor(card, field) && !editor(card, field)->isEnabled(), field);
        QCOMPARE(editor(card, "IDSTATUS_LKP_OSTATE_F_STATENAME")->isEnabled(), stateOffered);
        QVERIFY(!card->cbPartsReturn->isEnabled() && !card->btnDiscount->isEnabled() &&
                !card->btnMaster->isEnabled());
        for (TGridFrame *lines : {card->frmOrdParts, card->frmOrdServ, card->frmOrdMat}) {
            QVERIFY2(!lines->actAdd->isEnabled() && !lines->actEdit->isEnabled() &&
                         !lines->actDel->isEnabled(),
                     qPrintable(lines->objectName()));
            QVERIFY(lines->actRefresh->isEnabled());
        }
        QVERIFY(!card->frmOrdServ->inPlaceEditAllowed());
        QWidget *comment = editor(card, "COMMENT");
        QVERIFY(comment && comment->isEnabled());
        quill::test::typeText(comment, QStringLiteral("Гарантия 6 месяцев"));
        card->ClickOK();
        QCOMPARE(card->ModalResult(), TfmDialog::mrOk);
    });
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(asker.asked(), QStringList{});
    QCOMPARE(db.scalar(QStringLiteral("select COMMENT from ORDERS where ID = %1").arg(order)).toString(),
             QStringLiteral("Гарантия 6 месяцев"));
    QCOMPARE(db.scalar(QStringLiteral("select IDSTATUS from ORDERS where ID = %1").arg(order)).toInt(), 6);
}

void TestClosedOrders::reopenedByARoleWithTheRight_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("right"); // role 2's on reopening, 0 as seeded
    QTest::newRow("administrator") << 1 << 0;
    QTest::newRow("operator-given-the-right") << 2 << 3;
}

void TestClosedOrders::reopenedByARoleWithTheRight()
{
    QFETCH(int, role);
    QFETCH(int, right);
    UiDatabase db(UiDatabase::Scripts::Carried);
    const int order = addOrder(db, true);
    if (right != 0)
        setReopenRight(db, right);
    CurrentRoleID = role;
    RecordedMessages messages;
    ScriptedAsker asker;
    asker.queue(quill::ui::Answer::No); // were the save refused, the card left without saving
    editOrder(db, [&](TOrdersCardFM *card) {
        QVERIFY(editor(card, "IDSTATUS_LKP_OSTATE_F_STATENAME")->isEnabled());
        chooseState(card, QStringLiteral("В работе"));
        card->ClickOK();
        QCOMPARE(card->ModalResult(), TfmDialog::mrOk);
    });
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(asker.asked(), QStringList{});
    QCOMPARE(db.scalar(QStringLiteral("select IDSTATUS from ORDERS where ID = %1").arg(order)).toInt(), 2);
    // Open again, its settled pay undone, its lines changed as any open order's.
    QVERIFY(db.scalar(QStringLiteral("select EARNED from ORDSERV where IDORDER = %1").arg(order)).isNull());
    // The permission to reopen was for that save alone.
    QVERIFY(
        db.scalar(QStringLiteral("select rdb$get_context('USER_SESSION', 'QUILL_ROLE') from rdb$database"))
            .isNull());
    db.exec(QStringLiteral("update ORDSERV set OHOURS = 2 where IDORDER = %1").arg(order));
}

void TestClosedOrders::closingInDebtIsAsked_data()
{
    QTest::addColumn<double>("paid");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<int>("stored"); // the order's state afterwards

    const QString debt = QStringLiteral("Заказ оплачен не полностью (долг 600,00). Закрыть его в долг?");
    QTest::newRow("owing-closed-in-debt") << 400.0 << true << QStringList{debt} << 6;
    QTest::newRow("owing-kept-open") << 400.0 << false
                                     << QStringList{debt, QStringLiteral("Данные были изменены. Сохранить?")}
                                     << 2;
    QTest::newRow("paid-in-full") << 1000.0 << true << QStringList{} << 6;
}

void TestClosedOrders::closingInDebtIsAsked()
{
    QFETCH(double, paid);
    QFETCH(bool, answer);
    QFETCH(QStringList, asked);
    QFETCH(int, stored);
    UiDatabase db(UiDatabase::Scripts::Carried);
    const int order = addOrder(db, false);
    db.exec(QStringLiteral("insert into PAY (PTYPE, PURPOSE, IDOBJECT, SUMM) values (1, 1, %1, %2)")
                .arg(order)
                .arg(paid, 0, 'f', 2));
    RecordedMessages messages;
    ScriptedAsker asker;
    asker.queue(answer);
    asker.queue(quill::ui::Answer::No); // leaving the card unsaved, once the close was refused
    editOrder(db, [&](TOrdersCardFM *card) {
        chooseState(card, QStringLiteral("Закрыт"));
        card->ClickOK();
        QCOMPARE(card->ModalResult() == TfmDialog::mrOk, stored == 6);
    });
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(plain(asker.asked()), asked);
    QCOMPARE(db.scalar(QStringLiteral("select IDSTATUS from ORDERS where ID = %1").arg(order)).toInt(),
             stored);
    // Settled at the close: 10 % of the service line.
    const QVariant earned =
        db.scalar(QStringLiteral("select EARNED from ORDSERV where IDORDER = %1").arg(order));
    QCOMPARE(earned.isNull() ? -1.0 : earned.toDouble(), stored == 6 ? 100.0 : -1.0);
    QVERIFY(db.scalar(QStringLiteral("select rdb$get_context('USER_SESSION', 'QUILL_CLOSE_IN_DEBT') from "
                                     "rdb$database"))
                .isNull());
}

void TestClosedOrders::closedOrderIsNotDeleted()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    const int order = addOrder(db, true);
    RecordedMessages messages;
    ScriptedAsker asker; // "Да" to the delete question
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    QVERIFY(list->frmOrders->dataset()->locate(u"NUM", QStringLiteral("Z-1")));
    list->frmOrders->actDel->trigger();
    QCOMPARE(asker.asked().size(), 1);
    QCOMPARE(messages.texts(), QStringList{kClosed});
    QCOMPARE(db.count(QStringLiteral("ORDERS"), QStringLiteral("ID = %1 and DEL is null").arg(order)), 1);
    QCOMPARE(db.count(QStringLiteral("ORDSERV"), QStringLiteral("IDORDER = %1").arg(order)), 1);
    delete list;
}

QUILL_TEST_MAIN(TestClosedOrders)
#include "tst_closedorders.moc"
