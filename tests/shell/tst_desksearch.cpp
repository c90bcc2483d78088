// The desk search of the main window's toolbar, as the reception uses it: Ctrl+F, a text
// typed, the rows found listed under the box by kind, Enter opening the card of the row,
// Ctrl+Enter a new order of a vehicle.

#include "DeskSearch.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uCustCardFM.h"
#include "uCustomDictFM.h"
#include "uDataDM.h"
#include "uMainFM.h"
#include "uOrdersCardFM.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace Qt::StringLiterals;
using quill::test::RecordedMessages;
using quill::test::ScriptedAsker;
using quill::test::UiDatabase;
using quill::test::WhenModal;

namespace {

// Two customers whose names share "Иван"; a vehicle whose latest order is Иванов's (an older
// one Петров's), another vehicle; the orders numbered as a shop's are.
void addShop(UiDatabase &db)
{
    db.exec(
        u"insert into CUST (ID, CUSTNAME, MOBI_PHONE) values (801, 'Иванов Пётр', '+7 (912) 123-55-66')"_s);
    db.exec(u"insert into CUST (ID, CUSTNAME, MOBI_PHONE) values (802, 'Петров Иван', '8-900-000-11-22')"_s);
    db.exec(u"insert into AUTO (ID, REG, VIN) values (900, 'А123ВС159', 'XTA21099012345678')"_s);
    db.exec(u"insert into AUTO (ID, REG, VIN) values (901, 'В777ОР77', 'WVWZZZ1JZ3W386752')"_s);
    db.exec(u"insert into ORDERS (ID, NUM, CREATE_DATE, IDCUST, IDAUTO) values "
            "(950, 'P-90950', '01.03.2024 10:00', 802, 900)"_s);
    db.exec(u"insert into ORDERS (ID, NUM, CREATE_DATE, IDCUST, IDAUTO) values "
            "(951, 'P-90951', '01.06.2024 10:00', 801, 900)"_s);
    // The vehicle has changed hands: its card names Иванов as the owner now.
    db.exec(u"update AUTO set IDOWNER = 801 where ID = 900"_s);
}

// The rows the list shows, as "kind:id" (group headers and the "nothing found" line left out).
QStringList shownRows(const DeskSearch *box)
{
    QStringList rows;
    if (!box->popup()->isVisible())
        return rows;
    for (int i = 0; i < box->popup()->count(); ++i) {
        const QListWidgetItem *item = box->popup()->item(i);
        if (item->flags() & Qt::ItemIsSelectable)
            rows.append(item->data(DeskSearch::KindRole).toString() + u':' +
                        item->data(DeskSearch::IdRole).toString());
    }
    return rows;
}

QStringList headers(const DeskSearch *box)
{
    QStringList out;
    for (int i = 0; i < box->popup()->count(); ++i)
        if (!(box->popup()->item(i)->flags() & Qt::ItemIsSelectable))
            out.append(box->popup()->item(i)->text());
    return out;
}

struct Shell
{
    TMainFM w;
    Shell()
    {
        w.resize(1200, 760);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    DeskSearch *box() const { return w.deskSearch; }
    // Ctrl+F, then the text typed into the box.
    void type(const QString &text)
    {
        QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(box()->edit()->hasFocus());
        quill::test::typeText(box()->edit(), text);
    }
};

} // namespace

class TestDeskSearchBox : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void enterOpensTheCardOfTheRowFound_data();
    void enterOpensTheCardOfTheRowFound();
    void ctrlEnterOnVehicleOpensNewOrderOfItAndItsOwner();
    void shortTextShowsNothingAndEscCloses();
    void kindWithoutViewRightLeftOut();
};

void TestDeskSearchBox::enterOpensTheCardOfTheRowFound_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("header");

    QTest::newRow("plate-latin-lower-case") << u"a123bc"_s << QStringList{u"2:900"_s} << u"Автомобили"_s;
    QTest::newRow("phone-last-four") << u"5566"_s << QStringList{u"1:801"_s} << u"Клиенты"_s;
    QTest::newRow("name-part") << u"иванов"_s << QStringList{u"1:801"_s} << u"Клиенты"_s;
    QTest::newRow("order-number") << u"P-90950"_s << QStringList{u"3:950"_s} << u"Заказы"_s;
    QTest::newRow("vin-part") << u"012345"_s << QStringList{u"2:900"_s} << u"Автомобили"_s;
}

// The one row found, under its kind's title; Enter opens the card of that very record.
void TestDeskSearchBox::enterOpensTheCardOfTheRowFound()
{
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QFETCH(QString, header);
    UiDatabase db(UiDatabase::Scripts::Carried);
    addShop(db);
    RecordedMessages messages;
    Shell shell;
    shell.type(text);
    QTRY_COMPARE(shownRows(shell.box()), rows);
    QCOMPARE(headers(shell.box()), QStringList{header});
    QVERIFY(shell.box()->edit()->hasFocus()); // the list never takes the cursor

    const int kind = rows.first().section(u':', 0, 0).toInt();
    const int id = rows.first().section(u':', 1).toInt();
    QVariant shownId;
    bool rightCard = false;
    WhenModal card([&](QWidget *w) {
        auto *dict = qobject_cast<TCustomDictFM *>(w);
        QVERIFY(dict && dict->DS);
        shownId = dict->DS->value(u"ID");
        rightCard = kind == DeskSearch::Customer ? qobject_cast<TCustCardFM *>(w) != nullptr
                    : kind == DeskSearch::Order
                        ? qobject_cast<TOrdersCardFM *>(w) != nullptr
                        : dict->DS->hasField(u"VIN") && !qobject_cast<TOrdersCardFM *>(w);
        dict->actCancelExecute();
    });
    QTest::keyClick(shell.box()->edit(), Qt::Key_Return);
    QTRY_VERIFY(card.ran());
    QVERIFY(rightCard);
    QCOMPARE(shownId.toInt(), id);
    QVERIFY(!shell.box()->popup()->isVisible());
    QCOMPARE(messages.texts(), QStringList{});
}

// Ctrl+Enter on the vehicle: a new order's card with the vehicle and the customer of its
// latest order on it.
void TestDeskSearchBox::ctrlEnterOnVehicleOpensNewOrderOfItAndItsOwner()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addShop(db);
    RecordedMessages messages;
    ScriptedAsker asker;
    asker.queue(false); // "Сохранить?" of the card left: no
    Shell shell;
    shell.type(u"а123"_s);
    QTRY_COMPARE(shownRows(shell.box()), QStringList{u"2:900"_s});
    QVariantList onCard;
    WhenModal card([&](QWidget *w) {
        auto *order = qobject_cast<TOrdersCardFM *>(w);
        QVERIFY(order);
        QVERIFY(order->OrderID() != 0 && order->OrderID() != 950 && order->OrderID() != 951);
        for (const char16_t *field :
             {u"SYS_IDAUTO", u"REG", u"VIN", u"SYS_IDCUST", u"DLG_IDCUST", u"MOBI_PHONE"})
            onCard.append(order->DS->value(field));
        order->actCancelExecute();
    });
    QTest::keyClick(shell.box()->edit(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY(card.ran());
    QCOMPARE(onCard, (QVariantList{900, u"А123ВС159"_s, u"XTA21099012345678"_s, 801, u"Иванов Пётр"_s,
                                   u"+7 (912) 123-55-66"_s}));
    QCOMPARE(messages.texts(), QStringList{});
    // The new order was let go: the two of the vehicle are all it has.
    QCOMPARE(db.count(u"ORDERS"_s, u"IDAUTO = 900"_s), 2);
}

// Two characters are no search: the list goes as soon as the text is that short; Esc closes
// a list shown and leaves the text.
void TestDeskSearchBox::shortTextShowsNothingAndEscCloses()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addShop(db);
    Shell shell;
    shell.type(u"a1"_s);
    WhenModal none([](QWidget *w) { w->close(); }, 300);
    QTest::keyClick(shell.box()->edit(), Qt::Key_Return);
    QVERIFY(!shell.box()->popup()->isVisible());
    QTest::keyClick(shell.box()->edit(), Qt::Key_2);
    QTRY_COMPARE(shownRows(shell.box()), QStringList{u"2:900"_s});
    QTest::keyClick(shell.box()->edit(), Qt::Key_Backspace);
    QVERIFY(!shell.box()->popup()->isVisible());
    QTest::keyClick(shell.box()->edit(), Qt::Key_2);
    QTRY_COMPARE(shownRows(shell.box()), QStringList{u"2:900"_s});
    QTest::keyClick(shell.box()->edit(), Qt::Key_Escape);
    QVERIFY(!shell.box()->popup()->isVisible());
    QCOMPARE(shell.box()->edit()->text(), u"a12"_s);
    QTRY_VERIFY(!none.ran() && !QApplication::activeModalWidget());
}

// A role (2) that may not view the customers' list finds no customers in the box; vehicles it
// still finds.
void TestDeskSearchBox::kindWithoutViewRightLeftOut()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addShop(db);
    db.exec(u"update or insert into ROLES_ACTIONS (ID_ROLE, ID_ACTION, ID_RIGHTS) values (2, "
            "(select ID from ACTIONS where TACTION = 'CustFM.frmCust'), 1) matching (ID_ROLE, ID_ACTION)"_s);
    CurrentRoleID = 2; // UiDatabase gives back the role it found
    Shell shell;
    shell.type(u"иванов"_s);
    QTRY_VERIFY(shell.box()->popup()->isVisible());
    QCOMPARE(shownRows(shell.box()), QStringList{});
    QCOMPARE(headers(shell.box()), QStringList{u"Ничего не найдено"_s});
    shell.box()->edit()->clear();
    quill::test::typeText(shell.box()->edit(), u"в777"_s);
    QTRY_COMPARE(shownRows(shell.box()), QStringList{u"2:901"_s});
}

QUILL_TEST_MAIN(TestDeskSearchBox)
#include "tst_desksearch.moc"
