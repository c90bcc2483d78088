// The stock journal and the operation card on the carried procedures: the journal's filters,
// an operation typed in as staff do (kind, material from the picker, quantity and prices in
// the line grid), the refusals (shortage, no kind, empty operation, a work order's line) and
// the view-only right over the line grid.

#include "Database.h"
#include "Editors.h"
#include "GridModel.h"
#include "GridView.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uDataDM.h"
#include "uGridFrame.h"
#include "uMainFM.h"
#include "uMaterialsDialogFM.h"
#include "uStoreCardFM.h"
#include "uStoreFM.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTest>

using quill::test::columnTexts;
using quill::test::RecordedMessages;
using quill::test::ScriptedAsker;
using quill::test::UiDatabase;
using quill::test::WhenModal;

namespace {

const QString kNotEnough = QStringLiteral("На складе недостаточно данного материала");
const QString kChanged = QStringLiteral("Запись изменена другим пользователем. Обновите список и повторите.");
const QString kOrderLine =
    QStringLiteral("Складская запись принадлежит заказу и изменяется только в карточке заказа");

// Материалы: 1 Фильтр (stock 5), 2 Масло (stock 0).
void addMaterials(UiDatabase &db)
{
    db.exec(QStringLiteral("insert into MAT (ID, MATNAME, ARTICUL, SCODE, COST, QUANTITY) "
                           "values (1, 'Фильтр', 'Ab-1', '101', 100, 5)"));
    db.exec(QStringLiteral("insert into MAT (ID, MATNAME, ARTICUL, SCODE, COST, QUANTITY) "
                           "values (2, 'Масло', 'XAB-2', '201', 50, 0)"));
}

int stock(UiDatabase &db, int material)
{
    return db.scalar(QStringLiteral("select QUANTITY from MAT where ID = %1").arg(material)).toInt();
}

// Chooses the entry as the user would.
void choose(quill::ui::LookupCombo *combo, const QString &text)
{
    QVERIFY(combo);
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

quill::ui::LookupCombo *kindEditor(TStoreCardFM *card)
{
    return card->findChild<QGroupBox *>(QStringLiteral("IDOTYPE_LKP_OTYPE_F_OTYPENAME"))
        ->findChild<quill::ui::LookupCombo *>();
}

// The line grid's add, answering the picker with the material.
void addMaterial(TStoreCardFM *card, int material)
{
    WhenModal pick([&](QWidget *w) {
        auto *picker = qobject_cast<TMaterialsDialogFM *>(w);
        QVERIFY(picker);
        QVERIFY(picker->frmMaterials->dataset()->locate(u"ID", material));
        picker->ClickOK();
    });
    card->frmMaterials->ToolButton2->click();
    QVERIFY(pick.ran());
}

// Types text into a cell of the line grid's row and presses Enter, as staff do; returns once
// the cell's editor has closed (and the row has been posted).
void typeIntoCell(TGridFrame *f, int row, const char *field, const QString &text)
{
    const QModelIndex index = f->Model->index(row, f->Model->columnOfField(QString::fromLatin1(field)));
    QVERIFY(index.flags() & Qt::ItemIsEditable);
    f->GridView->setCurrentIndex(index);
    f->GridView->edit(index);
    auto *editor = qobject_cast<QLineEdit *>(f->GridView->indexWidget(index));
    QVERIFY(editor);
    editor->selectAll();
    quill::test::typeText(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits and closes from the event loop, the card posts after that.
    QTRY_VERIFY(!f->GridView->indexWidget(index) && f->dataset()->state() == quill::Dataset::State::Browse);
}

// An outgoing operation of two units of Фильтр, stored as the card stores it; returns its line.
int outgoingOperation(UiDatabase &db)
{
    db.exec(QStringLiteral("insert into STOREMAT (ID, IDOTYPE, SUPPORT) values (50, 2, 'Списание брака')"));
    db.exec(QStringLiteral("insert into STORE (ID, IDSTOREMAT, IDMAT, QUANTITY, PRICEBUY, PRICESELL) "
                           "values (60, 50, 1, 2, 80, 100)"));
    return 60;
}

} // namespace

class TestStore : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void journalFilters_data();
    void journalFilters();
    void deliveryRaisesStockAtOnce();
    void shortageRefusedAndReverted();
    void operationWithoutKindOrMaterial_data();
    void operationWithoutKindOrMaterial();
    void orderLinesStayWithTheOrder();
    void viewOnlyRoleCannotType();
    void mainWindowOpensTheJournal();
    void cardSavesAgainAfterItsOwnSaves();
    void anotherWorkstationsSaveIsKept_data();
    void anotherWorkstationsSaveIsKept();
};

void TestStore::journalFilters_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected"); // material names, sorted
    QTest::newRow("the last 30 days")
        << QString() << QString() << QStringList{QStringLiteral("Масло"), QStringLiteral("Фильтр")};
    // "Ab-1" begins with ab in another case; "XAB-2" merely contains it.
    QTest::newRow("article begins, any case")
        << QStringLiteral("edArticul") << QStringLiteral("ab") << QStringList{QStringLiteral("Фильтр")};
    QTest::newRow("code begins") << QStringLiteral("edCode") << QStringLiteral("20")
                                 << QStringList{QStringLiteral("Масло")};
    QTest::newRow("name begins, any case")
        << QStringLiteral("edName") << QStringLiteral("фИЛ") << QStringList{QStringLiteral("Фильтр")};
    QTest::newRow("name inside is no match")
        << QStringLiteral("edName") << QStringLiteral("ильтр") << QStringList{};
    QTest::newRow("kind") << QStringLiteral("lcbOTypeName") << QStringLiteral("Расход")
                          << QStringList{QStringLiteral("Фильтр")};
    QTest::newRow("counterparty") << QStringLiteral("lcbCustName") << QStringLiteral("Поставщик")
                                  << QStringList{QStringLiteral("Масло")};
    QTest::newRow("deleted lines") << QStringLiteral("cbDel") << QString()
                                   << QStringList{QStringLiteral("Фильтр")};
}

// The journal under each filter, typed, chosen or ticked as staff do; an operation of two
// months ago is outside the period the journal starts with.
void TestStore::journalFilters()
{
    QFETCH(QString, editor);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    UiDatabase db(UiDatabase::Scripts::Carried);
    addMaterials(db);
    db.exec(QStringLiteral("insert into CUST (ID, CUSTNAME) values (701, 'Поставщик')"));
    db.exec(QStringLiteral("insert into CUST (ID, CUSTNAME) values (702, 'Покупатель')"));
    db.exec(QStringLiteral("update MAT set QUANTITY = 20"));
    outgoingOperation(db);
    db.exec(QStringLiteral("update STOREMAT set IDCUST = 702 where ID = 50"));
    db.exec(QStringLiteral("insert into STOREMAT (ID, IDOTYPE, IDCUST) values (51, 1, 701)"));
    db.exec(QStringLiteral("insert into STORE (IDSTOREMAT, IDMAT, QUANTITY) values (51, 2, 3)"));
    db.exec(QStringLiteral("insert into STORE (IDSTOREMAT, IDMAT, QUANTITY, DEL) values (50, 1, 1, 1)"));
    db.exec(QStringLiteral("insert into STOREMAT (ID, IDOTYPE, OPER_DATE) values (52, 1, 'NOW')"));
    db.exec(QStringLiteral("update STOREMAT set OPER_DATE = OPER_DATE - 60 where ID = 52"));
    db.exec(QStringLiteral("insert into STORE (IDSTOREMAT, IDMAT, QUANTITY) values (52, 1, 1)"));

    RecordedMessages messages;
    QPointer<TStoreFM> form = TfmBase::Create<TStoreFM>(nullptr);
    TGridFrame *f = form->frmStore;
    QCOMPARE(f->RightsKey(), QStringLiteral("StoreFM.frmStore"));
    QCOMPARE(f->gbGrid->title(), QStringLiteral("Журнал складских операций"));
    QCOMPARE(form->deUp->date(), QDate::currentDate().addDays(-30));
    QCOMPARE(form->deTo->date(), QDate::currentDate());
    for (QLineEdit *e : {form->edArticul, form->edCode, form->edName})
        QCOMPARE(e->maxLength(), 29); // VARCHAR(30) with the "%" after the text
    if (!editor.isEmpty())
        quill::test::useFilter(form, editor, text);
    auto names = [&] {
        QStringList out = columnTexts(f, "IDMAT_LKP_MAT_F_MATNAME");
        out.sort();
        return out;
    };
    QTRY_COMPARE(names(), expected);
    for (int c : f->GridView->visibleColumns()) {
        const QString caption = f->Model->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(caption != f->Model->column(c).spec.name, qPrintable(caption));
    }
    QCOMPARE(messages.texts(), QStringList{});
    delete form;
}

// A new incoming operation: its kind chosen, a material picked, quantity 10 and prices typed
// into the line grid raise the stock at once, before the card's OK; the sums follow; the
// journal then shows the line under the operation's number.
void TestStore::deliveryRaisesStockAtOnce()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addMaterials(db);
    RecordedMessages messages;
    QPointer<TStoreFM> form = TfmBase::Create<TStoreFM>(nullptr);
    QString number;
    WhenModal fill([&](QWidget *w) {
        auto *card = qobject_cast<TStoreCardFM *>(w);
        QVERIFY(card);
        QCOMPARE(card->windowTitle(), QStringLiteral("Новая операция"));
        QCOMPARE(card->frmMaterials->RightsKey(), QStringLiteral("StoreCardFM.frmMaterials"));
        QCOMPARE(card->findChild<QGroupBox *>(QStringLiteral("SUPPORT"))->title(),
                 QStringLiteral("Основание"));
        QVERIFY(card->findChild<QGroupBox *>(QStringLiteral("COMMENT"))->findChild<QPlainTextEdit *>());
        number = card->findChild<QGroupBox *>(QStringLiteral("NUM"))->findChild<QLineEdit *>()->text();
        QVERIFY(number.startsWith(u"P-"));
        choose(kindEditor(card), QStringLiteral("Приход"));
        auto *support = card->findChild<QGroupBox *>(QStringLiteral("SUPPORT"))->findChild<QLineEdit *>();
        support->setFocus();
        quill::test::typeText(support, QStringLiteral("Накладная 7"));
        addMaterial(card, 1);
        TGridFrame *lines = card->frmMaterials;
        QCOMPARE(columnTexts(lines, "MATNAME"), QStringList{QStringLiteral("Фильтр")});
        typeIntoCell(lines, 0, "QUANTITY", QStringLiteral("10"));
        QCOMPARE(stock(db, 1), 15);
        typeIntoCell(lines, 0, "PRICEBUY", QStringLiteral("80"));
        typeIntoCell(lines, 0, "PRICESELL", QStringLiteral("50,5"));
        QTRY_COMPARE(columnTexts(lines, "SUMMSELL").value(0), QStringLiteral("505,00"));
        QVERIFY(
            !(lines->Model->index(0, lines->Model->columnOfField(u"MATNAME")).flags() & Qt::ItemIsEditable));
        QCoreApplication::processEvents(); // pending layout, before the picture
        QVERIFY(card->grab().save(quill::test::screenshotFolder() + QStringLiteral("/stock-card.png")));
        card->ClickOK();
    });
    form->frmStore->actAdd->trigger();
    QVERIFY(fill.ran());
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(stock(db, 1), 15);
    QCOMPARE(db.count(QStringLiteral("STORE")), 1); // the blank line of the add is gone
    QCOMPARE(
        db.scalar(QStringLiteral("select SUPPORT from STOREMAT where NUM = '%1'").arg(number)).toString(),
        QStringLiteral("Накладная 7"));
    QCOMPARE(columnTexts(form->frmStore, "NUM"), QStringList{number});
    QCOMPARE(columnTexts(form->frmStore, "QUANTITY"), QStringList{QStringLiteral("10")});
    form->showNormal(); // at a main window's size rather than the small test screen's
    form->resize(1280, 700);
    QCoreApplication::processEvents();
    QVERIFY(form->grab().save(quill::test::screenshotFolder() + QStringLiteral("/stock-journal.png")));

    // Cancelling a new operation keeps the line added in it, and the stock it moved.
    WhenModal cancelled([&](QWidget *w) {
        auto *card = qobject_cast<TStoreCardFM *>(w);
        QVERIFY(card);
        number = card->findChild<QGroupBox *>(QStringLiteral("NUM"))->findChild<QLineEdit *>()->text();
        choose(kindEditor(card), QStringLiteral("Приход"));
        addMaterial(card, 2);
        typeIntoCell(card->frmMaterials, 0, "QUANTITY", QStringLiteral("4"));
        card->ClickCancel();
    });
    form->frmStore->actAdd->trigger();
    QVERIFY(cancelled.ran());
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(stock(db, 2), 4);
    QVERIFY(form->frmStore->dataset()->locate(u"NUM", number));
    QCOMPARE(form->frmStore->dataset()->value(u"IDMAT_LKP_MAT_F_MATNAME").toInt(), 2);
    delete form;
}

// Six units out of five: the database's text, the cell back at its stored quantity, the
// stock unchanged; the line grid's delete returns the two units.
void TestStore::shortageRefusedAndReverted()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addMaterials(db);
    db.exec(QStringLiteral("update MAT set QUANTITY = 7 where ID = 1"));
    outgoingOperation(db);
    QCOMPARE(stock(db, 1), 5);
    RecordedMessages messages;
    ScriptedAsker asker;
    QPointer<TStoreFM> form = TfmBase::Create<TStoreFM>(nullptr);
    QVERIFY(form->frmStore->dataset()->locate(u"ID", 60));
    WhenModal edit([&](QWidget *w) {
        auto *card = qobject_cast<TStoreCardFM *>(w);
        QVERIFY(card);
        TGridFrame *lines = card->frmMaterials;
        typeIntoCell(lines, 0, "QUANTITY", QStringLiteral("8"));
        QCOMPARE(messages.texts(), QStringList{kNotEnough});
        QCOMPARE(stock(db, 1), 5);
        QCOMPARE(lines->dataset()->value(u"QUANTITY").toDouble(), 2.0);
        QTRY_COMPARE(columnTexts(lines, "QUANTITY"), QStringList{QStringLiteral("2")});
        lines->actDel->trigger();
        QCOMPARE(asker.asked().last(),
                 QStringLiteral("Вы уверены, что хотите удалить выбранную товарную запись?"));
        QCOMPARE(stock(db, 1), 7);
        QCOMPARE(lines->Model->rowCount(), 0);
        card->ClickCancel();
    });
    form->frmStore->actEdit->trigger();
    QVERIFY(edit.ran());
    QCOMPARE(messages.texts(), QStringList{kNotEnough});
    QCOMPARE(db.scalar(QStringLiteral("select DEL from STORE where ID = 60")).toInt(), 1);
    delete form;
}

void TestStore::operationWithoutKindOrMaterial_data()
{
    QTest::addColumn<bool>("pressAdd"); // else OK
    QTest::addColumn<QString>("message");
    // A line under no kind would count as outgoing: no picker, no line.
    QTest::newRow("add without a kind") << true << QStringLiteral("Выберите вид операции");
    QTest::newRow("ok without a material")
        << false << QStringLiteral("Поставка не может быть пустой. Необходимо добавить товары");
}

// Both refusals keep the card open and store no line; the header of the OK is saved.
void TestStore::operationWithoutKindOrMaterial()
{
    QFETCH(bool, pressAdd);
    QFETCH(QString, message);
    UiDatabase db(UiDatabase::Scripts::Carried);
    addMaterials(db);
    RecordedMessages messages;
    ScriptedAsker asker;
    QPointer<TStoreFM> form = TfmBase::Create<TStoreFM>(nullptr);
    WhenModal card([&](QWidget *w) {
        auto *c = qobject_cast<TStoreCardFM *>(w);
        QVERIFY(c);
        if (pressAdd) {
            c->frmMaterials->ToolButton2->click();
        } else {
            choose(kindEditor(c), QStringLiteral("Приход"));
            c->ClickOK();
            QCoreApplication::processEvents(); // the close the OK would have asked for
        }
        QCOMPARE(messages.texts(), QStringList{message});
        QVERIFY(c->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), c);
        c->ClickCancel();
    });
    form->frmStore->actAdd->trigger();
    QVERIFY(card.ran());
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(db.count(QStringLiteral("STORE"), QStringLiteral("IDMAT is not null")), 0);
    QCOMPARE(db.count(QStringLiteral("STOREMAT"), QStringLiteral("IDOTYPE = 1")), pressAdd ? 0 : 1);
    QCOMPARE(stock(db, 1), 5);
    delete form;
}

// A work order's journal line opens the card on the order's operation, its basis naming the
// order; the card can change nothing of it (quantity, header, a new material) and the journal
// cannot delete it: each time the database's text, and stock and lines stay as the order has them.
void TestStore::orderLinesStayWithTheOrder()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addMaterials(db);
    db.exec(QStringLiteral("insert into CUST (ID, CUSTNAME) values (601, 'Иванов')"));
    db.exec(QStringLiteral("insert into ORDERS (ID, NUM, IDCUST) values (1, 'Z-17', 601)"));
    db.exec(QStringLiteral("insert into ORDMAT (IDORDER, IDMAT, OCNT) values (1, 1, 3)"));
    QCOMPARE(stock(db, 1), 2);
    RecordedMessages messages;
    ScriptedAsker asker;
    QPointer<TStoreFM> form = TfmBase::Create<TStoreFM>(nullptr);
    TGridFrame *journal = form->frmStore;
    QCOMPARE(journal->Model->rowCount(), 1);
    WhenModal edit([&](QWidget *w) {
        auto *card = qobject_cast<TStoreCardFM *>(w);
        QVERIFY(card);
        const QString support =
            card->findChild<QGroupBox *>(QStringLiteral("SUPPORT"))->findChild<QLineEdit *>()->text();
        QVERIFY2(support.startsWith(QStringLiteral("Заказ Z-17 ")), qPrintable(support));
        typeIntoCell(card->frmMaterials, 0, "QUANTITY", QStringLiteral("1"));
        QCOMPARE(messages.texts(), QStringList{kOrderLine});
        addMaterial(card, 2);
        QCOMPARE(messages.texts(), (QStringList{kOrderLine, kOrderLine}));
        QCOMPARE(card->frmMaterials->Model->rowCount(), 1);
        choose(kindEditor(card), QStringLiteral("Приход"));
        card->ClickOK();
        QCoreApplication::processEvents();
        QCOMPARE(messages.texts().size(), 3);
        QCOMPARE(messages.texts().last(), kOrderLine);
        QVERIFY(card->isVisible());
        card->ClickCancel();
    });
    journal->actEdit->trigger();
    QVERIFY(edit.ran());
    messages.clear();
    journal->actDel->trigger();
    QCOMPARE(messages.texts(), QStringList{kOrderLine});
    QCOMPARE(stock(db, 1), 2);
    QCOMPARE(db.count(QStringLiteral("STORE")), 1);
    QCOMPARE(db.count(QStringLiteral("STORE"), QStringLiteral("QUANTITY = 3 and DEL is null")), 1);
    QCOMPARE(db.count(QStringLiteral("STOREMAT"), QStringLiteral("IDOTYPE = 2")), 1);
    delete form;
}

// With "Просмотр" for the line grid (and "Изменение" for the journal, so the card opens) no
// cell of a line takes typing and no material can be added.
void TestStore::viewOnlyRoleCannotType()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addMaterials(db);
    outgoingOperation(db);
    // The read-only role views everything; here it may change the journal's rows.
    db.exec(QStringLiteral("update ROLES_ACTIONS set ID_RIGHTS = 3 where ID_ROLE = 3 and ID_ACTION = "
                           "(select ID from ACTIONS where TACTION = 'StoreFM.frmStore')"));
    CurrentRoleID = 3;
    RecordedMessages messages;
    QPointer<TStoreFM> form = TfmBase::Create<TStoreFM>(nullptr);
    WhenModal edit([&](QWidget *w) {
        auto *card = qobject_cast<TStoreCardFM *>(w);
        QVERIFY(card);
        TGridFrame *lines = card->frmMaterials;
        QCOMPARE(lines->Model->rowCount(), 1);
        QVERIFY(!lines->inPlaceEditAllowed());
        QVERIFY(!lines->actAdd->isEnabled());
        for (const char *field : {"QUANTITY", "PRICEBUY", "PRICESELL"}) {
            const QModelIndex index =
                lines->Model->index(0, lines->Model->columnOfField(QString::fromLatin1(field)));
            QVERIFY2(!(index.flags() & Qt::ItemIsEditable), field);
            lines->GridView->setCurrentIndex(index);
            lines->GridView->setFocus();
            QTest::keyClick(lines->GridView, Qt::Key_7);
            QTest::keyClick(lines->GridView, Qt::Key_F2);
            QVERIFY2(!lines->GridView->indexWidget(index), field);
        }
        QCOMPARE(lines->dataset()->state(), quill::Dataset::State::Browse);
        card->ClickCancel();
    });
    form->frmStore->actEdit->trigger();
    QVERIFY(edit.ran());
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(db.scalar(QStringLiteral("select QUANTITY from STORE where ID = 60")).toInt(), 2);
    delete form;
}

// The main window's action opens the journal once, with no "Окна" entry of its own.
void TestStore::mainWindowOpensTheJournal()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    RecordedMessages messages;
    TMainFM w;
    w.resize(1200, 800);
    w.show();
    w.actShowStore->trigger();
    w.actShowStore->trigger();
    QCOMPARE(w.mdiArea->subWindowList().size(), 1);
    auto *journal = qobject_cast<TStoreFM *>(w.childFor(w.actShowStore));
    QVERIFY(journal);
    QCOMPARE(journal->windowTitle(), QStringLiteral("Журнал складских операций"));
    QCOMPARE(messages.texts(), QStringList{});
}

// The card saves the operation at each material added and at OK, and each line at each
// value typed: every save after the first is of a row the card itself saved last.
void TestStore::cardSavesAgainAfterItsOwnSaves()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addMaterials(db);
    RecordedMessages messages;
    QPointer<TStoreFM> form = TfmBase::Create<TStoreFM>(nullptr);
    ScriptedAsker asker;
    WhenModal fill([&](QWidget *w) {
        auto *card = qobject_cast<TStoreCardFM *>(w);
        QVERIFY(card);
        choose(kindEditor(card), QStringLiteral("Приход"));
        auto *support = card->findChild<QGroupBox *>(QStringLiteral("SUPPORT"))->findChild<QLineEdit *>();
        support->setFocus();
        quill::test::typeText(support, QStringLiteral("Накладная 7"));
        addMaterial(card, 1);
        support->setFocus();
        support->selectAll();
        quill::test::typeText(support, QStringLiteral("Накладная 8"));
        addMaterial(card, 2);
        TGridFrame *lines = card->frmMaterials;
        QTRY_COMPARE(lines->Model->rowCount(), 2);
        QVERIFY(lines->dataset()->locate(u"SYS_IDMAT", 2));
        const int row = lines->dataset()->currentRow();
        typeIntoCell(lines, row, "QUANTITY", QStringLiteral("3"));
        typeIntoCell(lines, row, "QUANTITY", QStringLiteral("4"));
        card->ClickOK();
        if (!QTest::qWaitFor([card] { return !card->isVisible(); })) {
            asker.queue(quill::ui::Answer::No);
            card->ClickCancel();
        }
    });
    form->frmStore->actAdd->trigger();
    QVERIFY(fill.ran());
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(db.scalar(QStringLiteral("select SUPPORT from STOREMAT where IDOTYPE = 1")).toString(),
             QStringLiteral("Накладная 8"));
    QCOMPARE(db.count(QStringLiteral("STORE")), 2);
    QCOMPARE(stock(db, 2), 4);
    delete form;
}

void TestStore::anotherWorkstationsSaveIsKept_data()
{
    QTest::addColumn<QString>("change"); // what the other workstation saves meanwhile
    QTest::addColumn<QString>("stored"); // what it saved, read back
    QTest::addColumn<QString>("expected");
    QTest::newRow("document") << QStringLiteral("update STOREMAT set SUPPORT = 'Второй' where ID = 50")
                              << QStringLiteral("select SUPPORT from STOREMAT where ID = 50")
                              << QStringLiteral("Второй");
    QTest::newRow("line")
        << QStringLiteral("update STORE set QUANTITY = 3 where ID = 60")
        << QStringLiteral("select cast(QUANTITY as integer) || ' ' || "
                          "cast((select QUANTITY from MAT where ID = 1) as integer) from STORE where ID = 60")
        << QStringLiteral("3 2");
}

// Another workstation saves the operation or its line while the card is open; the card's
// save from what it read is refused, the card stays open with what was typed.
void TestStore::anotherWorkstationsSaveIsKept()
{
    QFETCH(QString, change);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    const bool line = change.contains(u"STORE set");
    UiDatabase db(UiDatabase::Scripts::Carried);
    addMaterials(db);
    outgoingOperation(db);
    RecordedMessages messages;
    ScriptedAsker asker;
    asker.queue(quill::ui::Answer::No); // closing the refused card drops what it holds
    QPointer<TStoreFM> form = TfmBase::Create<TStoreFM>(nullptr);
    QVERIFY(form->frmStore->dataset()->locate(u"ID", 60));
    quill::Database second;
    second.attach(db.dm().FullDBFileName);
    WhenModal edit([&](QWidget *w) {
        auto *card = qobject_cast<TStoreCardFM *>(w);
        QVERIFY(card);
        auto *support = card->findChild<QGroupBox *>(QStringLiteral("SUPPORT"))->findChild<QLineEdit *>();
        support->setFocus();
        support->selectAll();
        quill::test::typeText(support, QStringLiteral("Первый"));
        second.execute(change);
        if (line) {
            typeIntoCell(card->frmMaterials, 0, "QUANTITY", QStringLiteral("1"));
        } else {
            card->ClickOK();
            QTRY_COMPARE(messages.texts(), QStringList{kChanged});
            QTest::qWait(50); // the dialog's try to close has run its course
        }
        QCOMPARE(messages.texts(), QStringList{kChanged});
        QVERIFY(card->isVisible());
        QCOMPARE(support->text(), QStringLiteral("Первый"));
        QCOMPARE(db.scalar(stored).toString(), expected);
        card->ClickCancel();
    });
    form->frmStore->actEdit->trigger();
    QVERIFY(edit.ran());
    QCOMPARE(messages.texts(), QStringList{kChanged});
    QCOMPARE(db.scalar(stored).toString(), expected);
    second.detach();
    delete form;
}

QUILL_TEST_MAIN(TestStore)
#include "tst_store.moc"
