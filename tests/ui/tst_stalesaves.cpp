#include "Database.h"
#include "Dataset.h"
#include "GridModel.h"
#include "GridView.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uAutoFM.h"
#include "uCustFM.h"
#include "uDataDM.h"
#include "uEmployeeFM.h"
#include "uGridFrame.h"
#include "uMaterialsFM.h"
#include "uOperationTypeFM.h"
#include "uOrdMatCardFM.h"
#include "uOrdServCardFM.h"
#include "uOrderFM.h"
#include "uOrdersCardFM.h"
#include "uPaymentFM.h"
#include "uSalaryFM.h"
#include "uServicesFM.h"
#include "uUsersFM.h"

#include <QAbstractItemDelegate>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using quill::test::RecordedMessages;
using quill::test::ScriptedAsker;
using quill::test::UiDatabase;
using quill::test::WhenModal;

namespace {

const QString kChanged = QStringLiteral("Запись изменена другим пользователем. Обновите список и повторите.");

// A list window of the shop by its class name, shown, with its frame.
QPointer<TfmBase> openList(const QString &window)
{
    TfmBase *form = nullptr;
    if (window == u"TCustFM")
        form = TfmBase::Create<TCustFM>(nullptr);
    else if (window == u"TAutoFM")
        form = TfmBase::Create<TAutoFM>(nullptr);
    else if (window == u"TMaterialsFM")
        form = TfmBase::Create<TMaterialsFM>(nullptr);
    else if (window == u"TServicesFM")
        form = TfmBase::Create<TServicesFM>(nullptr);
    else if (window == u"TEmployeeFM")
        form = TfmBase::Create<TEmployeeFM>(nullptr);
    else if (window == u"TOrderFM")
        form = TfmBase::Create<TOrderFM>(nullptr);
    else if (window == u"TPaymentFM")
        form = TfmBase::Create<TPaymentFM>(nullptr);
    else if (window == u"TSalaryFM")
        form = TfmBase::Create<TSalaryFM>(nullptr);
    else if (window == u"TOperationTypeFM")
        form = TfmBase::Create<TOperationTypeFM>(nullptr);
    else if (window == u"TUsersFM")
        form = TfmBase::Create<TUsersFM>(nullptr);
    if (form)
        form->show();
    return form;
}

// The line editor a card generated for field: "TCX" + field in a designed card, field +
// "_TCX" in a list-style one.
QLineEdit *textEditor(QWidget *card, const QString &field)
{
    if (auto *e = card->findChild<QLineEdit *>(QStringLiteral("TCX") + field))
        return e;
    return card->findChild<QLineEdit *>(field + QStringLiteral("_TCX"));
}

// Opens the card of the frame's current row with Enter, as staff do, and runs body in it.
void editCurrentRow(TGridFrame *frame, const std::function<void(TCustomDictFM *)> &body)
{
    WhenModal card([&](QWidget *w) {
        auto *c = qobject_cast<TCustomDictFM *>(w);
        QVERIFY(c);
        body(c);
    });
    frame->GridView->setFocus();
    QTest::keyClick(frame->GridView, Qt::Key_Return);
    QVERIFY(card.ran());
}

// Types text into a cell of a frame's first row in place and commits it, as Enter does.
void editCell(TGridFrame *lines, const char16_t *field, const QString &text)
{
    const QModelIndex cell = lines->Model->index(0, lines->Model->columnOfField(field));
    lines->GridView->setCurrentIndex(cell);
    lines->GridView->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(lines->GridView->indexWidget(cell));
    QVERIFY(editor);
    editor->selectAll();
    quill::test::typeText(editor, text);
    QAbstractItemDelegate *delegate = lines->GridView->itemDelegate();
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
}

void retypeText(QLineEdit *editor, const QString &text)
{
    editor->setFocus();
    editor->selectAll();
    editor->del();
    quill::test::typeText(editor, text);
}

} // namespace

class TestStaleSaves : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void saveFromAStaleReadIsRefused_data();
    void saveFromAStaleReadIsRefused();
    void orderCardAddingLinesStillSaves();
    void orderCardKeepsTheCustomerChangedMeanwhile();
    void lineEditedInPlace();
    void materialAddedBesideAChangedLine();
    void materialCardKeepsStockMovedMeanwhile();
};

void TestStaleSaves::saveFromAStaleReadIsRefused_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QString>("editProc");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    auto row = [](const char *name, const QString &window, const QString &frame, const QString &seed,
                  const QString &editProc, const QString &table, const QString &field) {
        QTest::newRow(name) << window << frame << seed << editProc << table << field;
    };
    row("customer", u"TCustFM"_s, u"frmCust"_s, u"insert into CUST (CUSTNAME) values ('Иванов Иван')"_s,
        u"spCustEdit"_s, u"CUST"_s, u"CUSTNAME"_s);
    row("vehicle", u"TAutoFM"_s, u"frmAuto"_s, u"insert into AUTO (REG) values ('А001АА77')"_s,
        u"spAutoEdit"_s, u"AUTO"_s, u"REG"_s);
    row("material", u"TMaterialsFM"_s, u"frmMaterials"_s,
        u"insert into MAT (MATNAME, QUANTITY) values ('Фильтр масляный', 0)"_s, u"spMatEdit"_s, u"MAT"_s,
        u"MATNAME"_s);
    row("service", u"TServicesFM"_s, u"frmServices"_s,
        u"insert into SERV (SERVNAME, HOURS, COST) values ('Диагностика', 1, 500)"_s, u"spServEdit"_s,
        u"SERV"_s, u"SERVNAME"_s);
    row("employee", u"TEmployeeFM"_s, u"frmEmployee"_s,
        u"insert into EMPLS (EMPLNAME) values ('Сидоров П.А.')"_s, u"spEmplEdit"_s, u"EMPLS"_s,
        u"EMPLNAME"_s);
    row("order", u"TOrderFM"_s, u"frmOrders"_s, u"insert into ORDERS (NUM) values ('Z-1')"_s,
        u"spOrderEdit"_s, u"ORDERS"_s, u"NUM"_s);
    row("payment", u"TPaymentFM"_s, u"frmPayments"_s,
        u"insert into PAY (PAYNUM, PTYPE, PURPOSE, SUMM) values ('PAY-1', 1, 1, 100)"_s, u"spPayEdit"_s,
        u"PAY"_s, u"PAYNUM"_s);
    row("salary", u"TSalaryFM"_s, u"frmSalary"_s,
        u"insert into SALARY (PAYNUM, IDEMPL, SUMM) values ('SAL-1', (select max(ID) from EMPLS), 300)"_s,
        u"spSalaryEdit"_s, u"SALARY"_s, u"PAYNUM"_s);
    // The reference lists' list-style cards, the users' and the roles' cards.
    row("mark", u"TAutoFM"_s, u"frmMark"_s, u"insert into MARK (MARKNAME) values ('Лада')"_s, u"spMarkEdit"_s,
        u"MARK"_s, u"MARKNAME"_s);
    row("operation-type", u"TOperationTypeFM"_s, u"frmOperationType"_s,
        u"insert into OTYPE (OTYPENAME) values ('Приход')"_s, u"spOTypeEdit"_s, u"OTYPE"_s, u"OTYPENAME"_s);
    row("user", u"TUsersFM"_s, u"frmUser"_s, u"insert into USERS (USERNAME, ID_ROLE) values ('Кассир', 2)"_s,
        u"spUsersEdit"_s, u"USERS"_s, u"USERNAME"_s);
    row("role", u"TUsersFM"_s, u"frmRoles"_s, u"insert into ROLES (ROLENAME) values ('Кассир')"_s,
        u"spRolesEdit"_s, u"ROLES"_s, u"ROLENAME"_s);
}

void TestStaleSaves::saveFromAStaleReadIsRefused()
{
    // Both workstations read the row; the second saves it; the first saves from its stale
    // read and is refused, its card open with what it typed; after a refresh it saves.
    QFETCH(QString, window);
    QFETCH(QString, frame);
    QFETCH(QString, seed);
    QFETCH(QString, editProc);
    QFETCH(QString, table);
    QFETCH(QString, field);
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(seed);
    const int id = db.scalar(QStringLiteral("select max(ID) from ") + table).toInt();
    const QString stored = QStringLiteral("select %1 from %2 where ID = %3").arg(field, table).arg(id);
    RecordedMessages messages;
    ScriptedAsker asker;
    QPointer<TfmBase> list = openList(window);
    QVERIFY(list);
    auto *f = list->findChild<TGridFrame *>(frame);
    QVERIFY(f);
    quill::Dataset *ds = f->dataset();
    QTRY_VERIFY(ds->isOpen() && ds->locate(u"ID", id));

    // The second workstation: its own attachment, the row as it read it, saved with a new text.
    quill::Database second;
    second.attach(db.dm().FullDBFileName);
    QVariantList values;
    for (int c = 0; c < ds->fieldCount(); ++c)
        values.append(ds->value(c));
    values[ds->fieldIndex(field)] = QStringLiteral("Второй");
    second.executeProcedure(editProc, values);
    QCOMPARE(db.scalar(stored).toString(), QStringLiteral("Второй"));

    asker.queue(quill::ui::Answer::No); // closing the refused card drops what it holds
    editCurrentRow(f, [&](TCustomDictFM *card) {
        QLineEdit *editor = textEditor(card, field);
        QVERIFY(editor);
        retypeText(editor, QStringLiteral("Первый"));
        card->ClickOK();
        QTRY_COMPARE(messages.texts(), QStringList{kChanged});
        QTest::qWait(50); // the dialog's try to close has run its course
        QVERIFY(card->isVisible());
        QCOMPARE(editor->text(), QStringLiteral("Первый"));
        card->ClickCancel();
    });
    QCOMPARE(db.scalar(stored).toString(), QStringLiteral("Второй"));

    // The list was read anew when the card closed: the next save goes through.
    QTRY_VERIFY(ds->isOpen() && ds->locate(u"ID", id));
    QCOMPARE(ds->value(field).toString(), QStringLiteral("Второй"));
    editCurrentRow(f, [&](TCustomDictFM *card) {
        QLineEdit *editor = textEditor(card, field);
        QVERIFY(editor);
        retypeText(editor, QStringLiteral("Первый"));
        card->ClickOK();
        QTRY_VERIFY(!card->isVisible());
    });
    QCOMPARE(messages.texts(), QStringList{kChanged});
    QCOMPARE(db.scalar(stored).toString(), QStringLiteral("Первый"));
    second.detach();
    delete list;
}

void TestStaleSaves::orderCardAddingLinesStillSaves()
{
    // The lines keep the order's total up to date while its card is open: that is the
    // card's own work, not another workstation's, and its save goes through.
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(QStringLiteral("insert into SERV (SERVNAME, HOURS, COST) values ('Мойка', 1, 500)"));
    db.exec(QStringLiteral("insert into ORDERS (NUM) values ('Z-1')"));
    RecordedMessages messages;
    QPointer<TfmBase> list = openList(QStringLiteral("TOrderFM"));
    auto *f = list->findChild<TGridFrame *>(QStringLiteral("frmOrders"));
    QTRY_VERIFY(f->dataset()->isOpen() && f->dataset()->locate(u"NUM", QStringLiteral("Z-1")));
    editCurrentRow(f, [&](TCustomDictFM *c) {
        auto *card = qobject_cast<TOrdersCardFM *>(c);
        QVERIFY(card);
        for (int i = 0; i < 2; ++i) {
            WhenModal pick([&](QWidget *w) {
                auto *picker = qobject_cast<TOrdServCardFM *>(w);
                QVERIFY(picker &&
                        picker->frmServices->dataset()->locate(u"SERVNAME", QStringLiteral("Мойка")));
                picker->ClickOK();
            });
            card->frmOrdServ->actAdd->trigger();
            QVERIFY(pick.ran());
        }
        retypeText(textEditor(card, QStringLiteral("NUM")), QStringLiteral("Z-100"));
        card->ClickOK();
        QTRY_VERIFY(!card->isVisible());
    });
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(db.scalar(QStringLiteral("select NUM from ORDERS")).toString(), QStringLiteral("Z-100"));
    QCOMPARE(db.scalar(QStringLiteral("select SUMORDER from ORDERS")).toDouble(), 1000.0);
    delete list;
}

void TestStaleSaves::orderCardKeepsTheCustomerChangedMeanwhile()
{
    // While the order card is open, another workstation changes the customer's phone: the
    // card's save would write back the phone it read, and is refused. Read anew, the card
    // shows the new phone and saves its own.
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(u"insert into SERV (SERVNAME, HOURS, COST) values ('Мойка', 1, 500)"_s);
    db.exec(u"insert into CUST (CUSTNAME, MOBI_PHONE) values ('Иванов Иван', '111')"_s);
    db.exec(u"insert into ORDERS (NUM, IDCUST) values ('Z-1', (select max(ID) from CUST))"_s);
    const QString phone = u"select MOBI_PHONE from CUST where CUSTNAME = 'Иванов Иван'"_s;
    RecordedMessages messages;
    ScriptedAsker asker;
    QPointer<TfmBase> list = openList(u"TOrderFM"_s);
    auto *f = list->findChild<TGridFrame *>(u"frmOrders"_s);
    QTRY_VERIFY(f->dataset()->isOpen() && f->dataset()->locate(u"NUM", u"Z-1"_s));
    quill::Database second;
    second.attach(db.dm().FullDBFileName);

    asker.queue(quill::ui::Answer::No); // closing the refused card drops what it holds
    editCurrentRow(f, [&](TCustomDictFM *card) {
        second.execute(u"update CUST set MOBI_PHONE = '222' where CUSTNAME = 'Иванов Иван'"_s);
        retypeText(textEditor(card, u"NUM"_s), u"Z-100"_s);
        card->ClickOK();
        QTRY_COMPARE(messages.texts(), QStringList{kChanged});
        QCoreApplication::processEvents(); // the dialog's try to close has run its course
        QVERIFY(card->isVisible());
        card->ClickCancel();
    });
    QCOMPARE(db.scalar(phone).toString(), u"222"_s);
    QCOMPARE(db.scalar(u"select NUM from ORDERS"_s).toString(), u"Z-1"_s);

    QTRY_VERIFY(f->dataset()->isOpen() && f->dataset()->locate(u"NUM", u"Z-1"_s));
    editCurrentRow(f, [&](TCustomDictFM *c) {
        QLineEdit *mobile = textEditor(c, u"MOBI_PHONE"_s);
        QVERIFY(mobile);
        QCOMPARE(mobile->text(), u"222"_s);
        retypeText(mobile, u"444"_s);
        c->ClickOK();
        QTRY_VERIFY(!c->isVisible());
    });
    QCOMPARE(messages.texts(), QStringList{kChanged});
    QCOMPARE(db.scalar(phone).toString(), u"444"_s);
    second.detach();
    delete list;
}

void TestStaleSaves::lineEditedInPlace()
{
    // The hours of a line edited in the grid twice in a row are both saved; after another
    // workstation changed the line, the edit from the stale row is refused and the next one,
    // on the line as read anew, is saved.
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(u"insert into SERV (SERVNAME, HOURS, COST) values ('Диагностика', 1, 1000)"_s);
    db.exec(u"insert into ORDERS (NUM) values ('Z-1')"_s);
    db.exec(u"insert into ORDSERV (IDORDER, IDSERV, OHOURS) values ((select ID from ORDERS), "
            "(select ID from SERV), 1)"_s);
    const QString hours = u"select OHOURS from ORDSERV"_s;
    RecordedMessages messages;
    QPointer<TfmBase> list = openList(u"TOrderFM"_s);
    auto *f = list->findChild<TGridFrame *>(u"frmOrders"_s);
    QTRY_VERIFY(f->dataset()->isOpen() && f->dataset()->locate(u"NUM", u"Z-1"_s));
    quill::Database second;
    second.attach(db.dm().FullDBFileName);
    editCurrentRow(f, [&](TCustomDictFM *c) {
        auto *card = qobject_cast<TOrdersCardFM *>(c);
        QVERIFY(card);
        TGridFrame *lines = card->frmOrdServ;
        for (const char *typed : {"2", "3"}) {
            editCell(lines, u"OHOURS", QString::fromLatin1(typed));
            QTRY_COMPARE(db.scalar(hours).toString(), QString::fromLatin1(typed));
        }
        QTRY_COMPARE(lines->dataset()->value(u"OHOURS").toInt(), 3);
        second.execute(u"update ORDSERV set OHOURS = 5"_s);
        editCell(lines, u"OHOURS", u"4"_s);
        QTRY_COMPARE(messages.texts(), QStringList{kChanged});
        QCOMPARE(db.scalar(hours).toInt(), 5);
        QTRY_COMPARE(lines->dataset()->value(u"OHOURS").toInt(), 5);
        // What the refusal left to the event loop runs before the user types again (behind a
        // message box it would have run while the box was shown).
        QCoreApplication::processEvents();
        editCell(lines, u"OHOURS", u"4"_s);
        QTRY_COMPARE(db.scalar(hours).toInt(), 4);
        card->ClickCancel();
    });
    QCOMPARE(messages.texts(), QStringList{kChanged});
    second.detach();
    delete list;
}

void TestStaleSaves::materialAddedBesideAChangedLine()
{
    // The picker saves each new line from the values of the line shown; the new line is the
    // blank one just made, whatever the version of the line shown.
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(u"insert into MAT (MATNAME, QUANTITY, COST) values ('Фильтр', 10, 100)"_s);
    db.exec(u"insert into MAT (MATNAME, QUANTITY, COST) values ('Масло', 10, 200)"_s);
    db.exec(u"insert into ORDERS (NUM) values ('Z-1')"_s);
    db.exec(u"insert into ORDMAT (IDORDER, IDMAT, OCNT) values ((select ID from ORDERS), "
            "(select ID from MAT where MATNAME = 'Фильтр'), 1)"_s);
    db.exec(u"update ORDMAT set OCNT = 2"_s);
    RecordedMessages messages;
    QPointer<TfmBase> list = openList(u"TOrderFM"_s);
    auto *f = list->findChild<TGridFrame *>(u"frmOrders"_s);
    QTRY_VERIFY(f->dataset()->isOpen() && f->dataset()->locate(u"NUM", u"Z-1"_s));
    editCurrentRow(f, [&](TCustomDictFM *c) {
        auto *card = qobject_cast<TOrdersCardFM *>(c);
        QVERIFY(card);
        WhenModal pick([&](QWidget *w) {
            auto *picker = qobject_cast<TOrdMatCardFM *>(w);
            QVERIFY(picker && picker->frmMaterials->dataset()->locate(u"MATNAME", u"Масло"_s));
            picker->frmMaterials->GridView->selectionModel()->clearSelection();
            picker->btnAccept->click();
        });
        card->frmOrdMat->actAdd->trigger();
        QVERIFY(pick.ran());
        card->ClickCancel();
    });
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(db.count(u"ORDMAT"_s, u"IDMAT = (select ID from MAT where MATNAME = 'Масло')"_s), 1);
    delete list;
}

void TestStaleSaves::materialCardKeepsStockMovedMeanwhile()
{
    // While the material card is open, another workstation books a delivery of the material;
    // the card's save keeps the stock the delivery left.
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(u"insert into MAT (MATNAME, QUANTITY, COST) values ('Фильтр', 5, 100)"_s);
    db.exec(u"insert into STOREMAT (IDOTYPE) values (1)"_s);
    db.exec(u"insert into STORE (IDSTOREMAT, IDMAT, QUANTITY) values ((select ID from STOREMAT), "
            "(select ID from MAT), 0)"_s);
    const QVariant line = db.scalar(u"select ID from STORE"_s);
    const QVariant material = db.scalar(u"select ID from MAT"_s);
    RecordedMessages messages;
    QPointer<TfmBase> list = openList(u"TMaterialsFM"_s);
    auto *f = list->findChild<TGridFrame *>(u"frmMaterials"_s);
    QTRY_VERIFY(f->dataset()->isOpen() && f->dataset()->locate(u"MATNAME", u"Фильтр"_s));
    quill::Database second;
    second.attach(db.dm().FullDBFileName);
    editCurrentRow(f, [&](TCustomDictFM *card) {
        QLineEdit *name = textEditor(card, u"MATNAME"_s);
        QVERIFY(name);
        retypeText(name, u"Фильтр масляный"_s);
        second.executeProcedure(u"spStoreMatEdit"_s,
                                {line, QVariant(), QVariant(), QVariant(), material, QVariant(), QVariant(),
                                 7, QVariant(), 80, 100, QVariant(), QVariant()});
        QCOMPARE(db.scalar(u"select QUANTITY from MAT"_s).toInt(), 12);
        card->ClickOK();
        QTRY_VERIFY(!card->isVisible());
    });
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(db.scalar(u"select MATNAME from MAT"_s).toString(), u"Фильтр масляный"_s);
    QCOMPARE(db.scalar(u"select QUANTITY from MAT"_s).toInt(), 12);
    second.detach();
    delete list;
}

QUILL_TEST_MAIN(TestStaleSaves)
#include "tst_stalesaves.moc"
