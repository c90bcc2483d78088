// Vehicles and their owners in the windows, and the merge of two customers or two vehicles:
// the owner typed in the vehicle card, the customer card's vehicles, the order card offering
// the chosen customer's vehicles, and "Объединить…" of both lists with its question.

#include "Editors.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uAutoFM.h"
#include "uCustCardFM.h"
#include "uCustDialogFM.h"
#include "uCustFM.h"
#include "uDataDM.h"
#include "uDictForm.h"
#include "uGridFrame.h"
#include "uMergeFM.h"
#include "uOrderFM.h"
#include "uOrdersCardFM.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using quill::test::RecordedMessages;
using quill::test::ScriptedAsker;
using quill::test::UiDatabase;
using quill::test::WhenModal;

using quill::test::columnTexts;

namespace {

// Антонов owns two vehicles, Борисов one, Чернов none; Антонов has an order and a payment, and
// Антонов А. is his double, with the same mobile number and an address he lacks.
void addShop(UiDatabase &db)
{
    // Order matters: vehicles, the order and the payment find their parents by name, plate or
    // number, so those rows must already exist. The order Z-1 and its payment of 500 go to Антонов
    // А., the record that the customer merge later drops, while Антонов himself starts with
    // neither. В200ВВ77 is inserted before А100АА77, so a list showing А100АА77 first is not
    // simply following insertion order. The two phones differ as text ("8 900…" and "+7 900…").
    for (
        const char *sql : {
            "insert into CUST (CUSTNAME, MOBI_PHONE) values ('Антонов', '8 900 111-22-33')",
            "insert into CUST (CUSTNAME, MOBI_PHONE, ADDRESS) values ('Антонов А.', '+7 900 111 22 33', "
            "'Тверь')",
            "insert into CUST (CUSTNAME) values ('Борисов')",
            "insert into CUST (CUSTNAME) values ('Чернов')",
            "insert into AUTO (MARK, REG, VIN, IDOWNER) values ((select ID from MARK where MARKNAME = "
            "'Skoda'), 'В200ВВ77', 'TMB200', (select ID from CUST where CUSTNAME = 'Антонов'))",
            "insert into AUTO (MARK, REG, VIN, IDOWNER) values ((select ID from MARK where MARKNAME = "
            "'Volkswagen'), 'А100АА77', 'WVW100', (select ID from CUST where CUSTNAME = 'Антонов'))",
            "insert into AUTO (MARK, REG, IDOWNER) values ((select ID from MARK where MARKNAME = 'Skoda'), "
            "'С300СС77', (select ID from CUST where CUSTNAME = 'Борисов'))",
            "insert into ORDERS (NUM, IDCUST, IDAUTO) values ('Z-1', (select ID from CUST where CUSTNAME = "
            "'Антонов А.'), (select ID from AUTO where REG = 'С300СС77'))",
            "insert into PAY (PAYNUM, PTYPE, PURPOSE, IDOBJECT, IDCUST, SUMM, NAL, DEL) values ('P-1', 1, 1, "
            "(select ID from ORDERS where NUM = 'Z-1'), (select ID from CUST where CUSTNAME = 'Антонов А.'), "
            "500, 1, 0)",
        })
        db.exec(QString::fromUtf8(sql));
}

// The match is exact, so "Антонов" does not pick up "Антонов А.". The name is pasted into the SQL
// as it is, so it must contain no apostrophe.
int custId(UiDatabase &db, const QString &name)
{
    return db.scalar(QStringLiteral("select ID from CUST where CUSTNAME = '%1'").arg(name)).toInt();
}

// Finds an editor through the card's naming scheme: a group box named after the field holds an
// editor named "TCX" plus the field, so "REG" leads to "TCXREG" inside the box "REG". The result
// is null when the box is absent or the editor is not of type T.
template <class T> T *editorOf(QWidget *card, const QString &field)
{
    auto *box = card->findChild<QGroupBox *>(field);
    return box ? box->findChild<T *>(QStringLiteral("TCX") + field) : nullptr;
}

// Picks the customer of the name through the order card's customer field, as staff do.
void pickCustomer(TOrdersCardFM *card, const QString &name)
{
    // The handler has to exist before the signal is emitted, because the picker is answered while
    // ButtonClick is still being handled; ran() is checked straight afterwards.
    WhenModal pick([&](QWidget *w) {
        auto *picker = qobject_cast<TCustDialogFM *>(w);
        // A failing QVERIFY returns from this lambda alone, so ClickOK is then skipped. Likewise,
        // a failure in pickCustomer itself marks the test failed but lets the caller carry on.
        QVERIFY(picker && picker->frmCust->dataset()->locate(u"CUSTNAME", name));
        picker->ClickOK();
    });
    emit editorOf<quill::ui::ButtonEdit>(card, QStringLiteral("DLG_IDCUST"))->ButtonClick();
    QVERIFY(pick.ran());
}

} // namespace

// Qt Test runs the private slots, calling a test once for each row of the slot with the same name
// plus "_data". Every run builds its own UiDatabase and fills it with addShop, so no test relies
// on rows another one changed.
class TestOwners : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each data row, failed ones included. A failed check returns before
    // the test's closing delete, so its windows would otherwise still be open for the next row.
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void vehicleCardEditsTheOwner_data();
    void vehicleCardEditsTheOwner();
    void customerCardListsTheVehicles();
    void orderCardOffersTheCustomersVehicles_data();
    void orderCardOffersTheCustomersVehicles();
    void mergeFromTheList_data();
    void mergeFromTheList();
};

void TestOwners::vehicleCardEditsTheOwner_data()
{
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("typed"); // the first letters typed into "Владелец"
    QTest::addColumn<QString>("owner");
    // С300СС77 starts with Борисов as its owner, so this row replaces one owner with another.
    // К999КК77 in the next row starts with none.
    QTest::newRow("changed") << QStringLiteral("С300СС77") << QStringLiteral("Черн")
                             << QStringLiteral("Чернов");
    QTest::newRow("set") << QStringLiteral("К999КК77") << QStringLiteral("Бори") << QStringLiteral("Борисов");
}

// Edits the owner through the list's own edit command, then checks the result twice: in the
// database and in the grid the user returns to.
void TestOwners::vehicleCardEditsTheOwner()
{
    QFETCH(QString, plate);
    QFETCH(QString, typed);
    QFETCH(QString, owner);
    UiDatabase db(UiDatabase::Scripts::Carried);
    addShop(db);
    // Only the plate is given, which leaves IDOWNER null for the "set" row.
    db.exec(QStringLiteral("insert into AUTO (REG) values ('К999КК77')"));
    RecordedMessages messages;
    // QPointer becomes null if the form is destroyed elsewhere, so the delete at the end cannot
    // hit a dead object.
    QPointer<TAutoFM> form = TfmBase::Create<TAutoFM>(nullptr);
    QVERIFY(form->frmAuto->dataset()->locate(u"REG", plate));
    WhenModal edit([&](QWidget *w) {
        auto *card = qobject_cast<TDictFM *>(w);
        QVERIFY(card);
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("IDOWNER_LKP_CUST_F_CUSTNAME_LBL"))->text(),
                 QStringLiteral("Владелец"));
        // Lookup fields carry their suffix at the end of the object name ("…_TCX"), so editorOf,
        // which expects the prefix "TCX", does not fit here.
        auto *combo =
            card->findChild<quill::ui::LookupCombo *>(QStringLiteral("IDOWNER_LKP_CUST_F_CUSTNAME_TCX"));
        QVERIFY(combo && combo->isEnabled());
        combo->setFocus();
        quill::test::typeText(combo, typed);
        // Only a prefix such as "Черн" has been typed. Tab leaves the field, and by the time OK is
        // clicked the combo must stand on the full entry, "Чернов".
        QTest::keyClick(combo, Qt::Key_Tab);
        card->ClickOK();
    });
    form->frmAuto->actEdit->trigger();
    QVERIFY(edit.ran());
    QCOMPARE(messages.texts(), QStringList{});
    // With the inner join a vehicle without an owner gives no row, so an owner that was not saved
    // cannot pass for the expected name.
    QCOMPARE(db.scalar(QStringLiteral("select C.CUSTNAME from AUTO A join CUST C on C.ID = A.IDOWNER where "
                                      "A.REG = '%1'")
                           .arg(plate))
                 .toString(),
             owner);
    // The grid must show the new owner without being reopened, and the dataset must still stand on
    // the edited vehicle, since its current row picks the cell.
    QCOMPARE(
        columnTexts(form->frmAuto, "IDOWNER_LKP_CUST_F_CUSTNAME").at(form->frmAuto->dataset()->currentRow()),
        owner);
    delete form;
}

// Opens the card from one and the same list for a customer with two vehicles and for one with
// none, where the vehicle grid must be empty.
void TestOwners::customerCardListsTheVehicles()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addShop(db);
    QPointer<TCustFM> form = TfmBase::Create<TCustFM>(nullptr);
    for (const auto &[name, plates] :
         {std::pair{QStringLiteral("Антонов"),
                    QStringList{QStringLiteral("А100АА77"), QStringLiteral("В200ВВ77")}},
          std::pair{QStringLiteral("Чернов"), QStringList{}}}) {
        QVERIFY(form->frmCust->dataset()->locate(u"CUSTNAME", name));
        WhenModal edit([&](QWidget *w) {
            auto *card = qobject_cast<TCustCardFM *>(w);
            QVERIFY(card);
            QCOMPARE(card->pcReferences->tabText(card->pcReferences->indexOf(card->tsAutos)),
                     QStringLiteral("Автомобили"));
            QCOMPARE(columnTexts(card->frmAutos, "REG"), plates);
            // The VINs are listed in the order of the plates: WVW100 belongs to А100АА77 and
            // TMB200 to В200ВВ77. This shows that whole rows are ordered, not just one column.
            if (!plates.isEmpty())
                QCOMPARE(columnTexts(card->frmAutos, "VIN"), (QStringList{u"WVW100"_qs, u"TMB200"_qs}));
            card->ClickCancel();
        });
        form->frmCust->actEdit->trigger();
        QVERIFY(edit.ran());
    }
    delete form;
}

void TestOwners::orderCardOffersTheCustomersVehicles_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QStringList>("offered"); // the plates the field's list shows at once
    QTest::addColumn<QString>("stored");      // the order's vehicle after OK, "" for none
    // The three rows cover the branches by number of vehicles: with two the list opens and a key
    // press chooses, with one the plate is filled in without a list, and with none the field stays
    // empty.
    QTest::newRow("several-vehicles-chosen-by-keys")
        << QStringLiteral("Антонов") << QStringList{u"А100АА77"_qs, u"В200ВВ77"_qs}
        << QStringLiteral("А100АА77");
    QTest::newRow("one-vehicle-taken-at-once")
        << QStringLiteral("Борисов") << QStringList{} << QStringLiteral("С300СС77");
    QTest::newRow("no-vehicle") << QStringLiteral("Чернов") << QStringList{} << QString();
}

// Adds an order through the card, picks the customer and follows the vehicle from the offered list
// to the card's fields and then to the stored order.
void TestOwners::orderCardOffersTheCustomersVehicles()
{
    QFETCH(QString, customer);
    QFETCH(QStringList, offered);
    QFETCH(QString, stored);
    UiDatabase db(UiDatabase::Scripts::Carried);
    addShop(db);
    RecordedMessages messages;
    ScriptedAsker asker;
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    WhenModal add([&](QWidget *w) {
        auto *card = qobject_cast<TOrdersCardFM *>(w);
        QVERIFY(card);
        pickCustomer(card, customer);
        QCompleter *plates = card->plateCompleter();
        QVERIFY(plates);
        // Nothing has been typed into the plate field yet, so the popup must have been opened by
        // the choice of customer itself.
        QCOMPARE(plates->popup()->isVisible(), !offered.isEmpty());
        if (!offered.isEmpty()) {
            QStringList shown;
            // completionModel holds the rows that pass the completer's filter, which is what the
            // popup shows, rather than its whole source model.
            for (int row = 0; row < plates->completionModel()->rowCount(); ++row)
                shown.append(plates->completionModel()->index(row, 0).data().toString());
            QCOMPARE(shown, offered);
            // Down moves to the first entry and Return accepts it, which gives А100АА77 for
            // Антонов.
            QTest::keyClick(plates->popup(), Qt::Key_Down);
            QTest::keyClick(plates->popup(), Qt::Key_Return);
        }
        QCOMPARE(editorOf<QLineEdit>(card, QStringLiteral("REG"))->text(), stored);
        // Compares two booleans: С300СС77 was inserted without a VIN, so the field must be empty
        // for it, while for А100АА77 it must be filled.
        if (!stored.isEmpty())
            QCOMPARE(editorOf<QLineEdit>(card, QStringLiteral("VIN"))->text().isEmpty(),
                     stored == u"С300СС77");
        card->ClickOK();
    });
    list->frmOrders->actAdd->trigger();
    QVERIFY(add.ran());
    QCOMPARE(messages.texts(), QStringList{});
    // The left join and coalesce turn an order without a vehicle into an empty string, matching
    // the empty "stored" of Чернов. Z-1 belongs to Антонов А., so the exact name finds just the
    // order added here.
    QCOMPARE(
        db.scalar(QStringLiteral("select coalesce(A.REG, '') from ORDERS O join CUST C on C.ID = O.IDCUST "
                                 "left join AUTO A on A.ID = O.IDAUTO where C.CUSTNAME = '%1'")
                      .arg(customer))
            .toString(),
        stored);
    // Still the three vehicles of addShop: saving the order must link an existing vehicle, not
    // create another.
    QCOMPARE(db.count(QStringLiteral("AUTO")), 3);
    delete list;
}

void TestOwners::mergeFromTheList_data()
{
    QTest::addColumn<bool>("customers");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("answer"); // to the question "Объединить: … Продолжить?"
    QTest::addColumn<bool>("merged");
    QTest::newRow("customers-merged") << true << 1 << true << true;
    QTest::newRow("customers-declined") << true << 1 << false << false;
    // The answer is queued but never asked for, because role 2 finds the command disabled.
    QTest::newRow("customers-without-the-right") << true << 2 << true << false;
    QTest::newRow("vehicles-merged") << false << 1 << true << true;
    QTest::newRow("vehicles-declined") << false << 1 << false << false;
}

// Runs one scenario for both lists: choose the record to keep, open the merge dialog, name the
// duplicate, answer the question, then compare the database and the list with the expected
// outcome. Without the right, the dialog must not open and the stored procedure is called directly
// instead.
void TestOwners::mergeFromTheList()
{
    QFETCH(bool, customers);
    QFETCH(int, role);
    QFETCH(bool, answer);
    QFETCH(bool, merged);
    UiDatabase db(UiDatabase::Scripts::Carried);
    addShop(db);
    const int roleBefore = CurrentRoleID;
    CurrentRoleID = role;
    // CurrentRoleID outlives this test, and a failed check returns early, so a scope guard puts
    // the old role back on every way out.
    const auto restoreRole = qScopeGuard([roleBefore] { CurrentRoleID = roleBefore; });
    RecordedMessages messages;
    ScriptedAsker asker;
    asker.queue(answer);
    const QString references = QStringLiteral(
        "select (select list(IDCUST || '/' || IDAUTO) from ORDERS), (select list(IDCUST || '/' || "
        "SUMM) from PAY), (select list(ID || '/' || coalesce(IDOWNER, 0)) from AUTO), (select "
        "count(*) from CUST) from rdb$database");
    // Taken before any window opens, since declined and refused merges are compared with it at the
    // end.
    const QVariant before = db.scalar(references);

    // The kept record is the list's current one; its duplicate is the pair the database knows
    // (one phone), or, for vehicles, chosen in "Дубликат".
    const int keep = customers
                         ? custId(db, QStringLiteral("Антонов"))
                         : db.scalar(QStringLiteral("select ID from AUTO where REG = 'С300СС77'")).toInt();
    const int drop = customers
                         ? custId(db, QStringLiteral("Антонов А."))
                         : db.scalar(QStringLiteral("select ID from AUTO where REG = 'А100АА77'")).toInt();
    // The common types let the rest of the test serve both forms. frame and command belong to the
    // form, so they must not be used after it is deleted.
    QPointer<QWidget> form;
    TGridFrame *frame = nullptr;
    QAction *command = nullptr;
    if (customers) {
        auto *w = TfmBase::Create<TCustFM>(nullptr);
        form = w, frame = w->frmCust, command = w->actMerge;
    } else {
        auto *w = TfmBase::Create<TAutoFM>(nullptr);
        form = w, frame = w->frmAuto, command = w->actMerge;
    }
    QCOMPARE(command->text(), QStringLiteral("Объединить…"));
    QCOMPARE(command->isEnabled(), role == 1);
    // The dialog takes the record to keep from the list's current row, so the list has to be
    // positioned before the command is triggered.
    QVERIFY(frame->dataset()->locate(u"ID", keep));
    WhenModal dialog([&](QWidget *w) {
        auto *merge = qobject_cast<TMergeFM *>(w);
        QVERIFY(merge);
        QCOMPARE(merge->lcbKeep->keyValue().toInt(), keep);
        if (customers) {
            // Антонов and Антонов А. are the single suggested pair although their phones are
            // written differently. Return on that row must carry the duplicate over into lcbDrop.
            QCOMPARE(merge->twDuplicates->rowCount(), 1);
            merge->twDuplicates->setFocus();
            merge->twDuplicates->setCurrentCell(0, 0);
            QTest::keyClick(merge->twDuplicates, Qt::Key_Return);
        } else {
            merge->lcbDrop->setFocus();
            quill::test::typeText(merge->lcbDrop, QStringLiteral("А100"));
            QTest::keyClick(merge->lcbDrop, Qt::Key_Tab);
        }
        QCOMPARE(merge->lcbDrop->keyValue().toInt(), drop);
        // Both side by side: the kept one's name or plate over the duplicate's.
        QCOMPARE(merge->twCompare->item(0, 0)->text(), customers ? u"Антонов"_qs : u"С300СС77"_qs);
        QCOMPARE(merge->twCompare->item(0, 1)->text(), customers ? u"Антонов А."_qs : u"А100АА77"_qs);
        merge->btnMerge->setFocus();
        QTest::keyClick(merge->btnMerge, Qt::Key_Space);
        // Clicked after either answer, so the test does not depend on the merge button to end the
        // dialog.
        merge->btnClose->click();
    });
    if (role == 1)
        command->trigger();
    else
        command->activate(QAction::Trigger); // a disabled command does nothing
    QCOMPARE(dialog.ran(), role == 1);
    if (role != 1) {
        // The database refuses it all the same.
        db.exec(QStringLiteral("select rdb$set_context('USER_SESSION', 'QUILL_ROLE', 2) from rdb$database"));
        bool refused = false;
        try {
            // Calls the procedure without the window, as the disabled command cannot reach it. The
            // kept ID comes first, then the dropped one.
            db.dm().pFIBDatabaseMain.executeProcedure(QStringLiteral("spCustMerge"), {keep, drop});
        } catch (const quill::DbError &e) {
            // Any other database error leaves refused false and fails the check, so a broken call
            // is not mistaken for a denial.
            refused = e.exceptionName() == u"MERGE_DENIED";
        }
        QVERIFY(refused);
    } else {
        // One question is expected whether it is accepted or declined. Its text names the dropped
        // record first, so drop fills %1 and keep fills %2.
        QCOMPARE(asker.asked().size(), 1);
        QCOMPARE(asker.asked().first(),
                 customers
                     ? QStringLiteral("Объединить: «Антонов А. (код %1)» будет удалён, его заказы, платежи и "
                                      "автомобили перейдут к «Антонов (код %2)». Продолжить?")
                           .arg(drop)
                           .arg(keep)
                     : QStringLiteral("Объединить: «А100АА77 Volkswagen (код %1)» будет удалён, его заказы "
                                      "перейдут к «С300СС77 Skoda (код %2)». Продолжить?")
                           .arg(drop)
                           .arg(keep));
    }
    QCOMPARE(messages.texts(), QStringList{});
    if (!merged) {
        QCOMPARE(db.scalar(references), before);
    } else if (customers) {
        // The counts of one prove a transfer, since Антонов had no order or payment before. The
        // address comes from the dropped record because the kept one had none.
        QCOMPARE(db.count(QStringLiteral("CUST"), QStringLiteral("ID = %1").arg(drop)), 0);
        QCOMPARE(db.count(QStringLiteral("ORDERS"), QStringLiteral("IDCUST = %1").arg(keep)), 1);
        QCOMPARE(db.count(QStringLiteral("PAY"), QStringLiteral("IDCUST = %1 and SUMM = 500").arg(keep)), 1);
        QCOMPARE(db.scalar(QStringLiteral("select ADDRESS from CUST where ID = %1").arg(keep)).toString(),
                 QStringLiteral("Тверь"));
        // The list itself must have been refreshed: the dropped ID can no longer be found in it.
        QVERIFY(!frame->dataset()->locate(u"ID", drop));
    } else {
        QCOMPARE(db.count(QStringLiteral("AUTO"), QStringLiteral("ID = %1").arg(drop)), 0);
        // С300СС77 had no VIN, so it takes WVW100 from the dropped А100АА77.
        QCOMPARE(db.scalar(QStringLiteral("select VIN from AUTO where ID = %1").arg(keep)).toString(),
                 QStringLiteral("WVW100"));
        // Z-1 was already on the kept vehicle, so the merge must leave that link as it is.
        QCOMPARE(db.count(QStringLiteral("ORDERS"), QStringLiteral("IDAUTO = %1").arg(keep)), 1);
        QVERIFY(!frame->dataset()->locate(u"ID", drop));
    }
    delete form;
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class.
QUILL_TEST_MAIN(TestOwners)
#include "tst_owners.moc"
