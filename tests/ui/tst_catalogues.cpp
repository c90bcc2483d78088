/*
 * Drives the service, employee and material catalogue windows and the material picker through
 * their widgets, then checks the outcome both in the grid and by reading the tables with SQL. A
 * test sets up its UiDatabase, seeds rows, and only then opens the window, so that the first fetch
 * already finds them. Work inside a modal card goes into a WhenModal handler, which has to exist
 * before the action that opens the card is triggered. RecordedMessages collects what the user
 * would have been told, and comparing it with an empty list makes an unexpected message fail the
 * test.
 */
#include "Editors.h"
#include "GridModel.h"
#include "GridView.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uComplexFM.h"
#include "uDataDM.h"
#include "uEmployeeFM.h"
#include "uGridFrame.h"
#include "uMaterialsDialogFM.h"
#include "uMaterialsFM.h"
#include "uServicesFM.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

using quill::test::RecordedMessages;
using quill::test::ScriptedAsker;
using quill::test::UiDatabase;
using quill::test::WhenModal;

using quill::test::columnTexts;
using quill::test::retype;

namespace {

using Opener = std::function<quill::ui::ListWindow *()>;

// Wraps the creation of one window class in a common function type, so that rows about different
// classes fit in one test data column. T has to convert to ListWindow. Nothing is created until
// the test calls the function, by which time its UiDatabase exists; the caller deletes the window.
template <class T> Opener opener()
{
    return [] { return TfmBase::Create<T>(nullptr); };
}

} // namespace

// Lets addColumn and QFETCH carry an Opener. The macro specialises a Qt template, so it has to
// stand at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Opener)

class TestCatalogues : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row. A failed QVERIFY or QCOMPARE
    // returns from the test at once and skips its closing delete, so windows can be left for this
    // call.
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void listOpensWithCaptions_data();
    void listOpensWithCaptions();
    void serviceFilter_data();
    void serviceFilter();
    void typedCategoryIsAdded_data();
    void typedCategoryIsAdded();
    void refusedCategoryStopsTheSave();
    void employeePositionFilter();
    void employeeCard();
    void materialCard_data();
    void materialCard();
    void materialUnitChosenInTheCard_data();
    void materialUnitChosenInTheCard();
    void pickerAddsAndChooses();
};

// The rights key also becomes the screenshot's file name in the test, so it has to be unique among
// the rows and valid in a path.
void TestCatalogues::listOpensWithCaptions_data()
{
    QTest::addColumn<Opener>("open");
    QTest::addColumn<QString>("rightsKey");
    QTest::addColumn<QString>("title");
    QTest::newRow("services") << opener<TServicesFM>() << QStringLiteral("ServicesFM.frmServices")
                              << QStringLiteral("Справочник услуг");
    QTest::newRow("employees") << opener<TEmployeeFM>() << QStringLiteral("EmployeeFM.frmEmployee")
                               << QStringLiteral("Сотрудники");
    QTest::newRow("materials") << opener<TMaterialsFM>() << QStringLiteral("MaterialsFM.frmMaterials")
                               << QStringLiteral("Справочник материалов");
}

// Each catalogue opens on the template under its rights key and title, and every column it
// shows has a caption from the settings file, never a field name.
void TestCatalogues::listOpensWithCaptions()
{
    // QFETCH finds the column by the variable's name, and the type has to be the one given to
    // addColumn.
    QFETCH(Opener, open);
    QFETCH(QString, rightsKey);
    QFETCH(QString, title);
    // Declared first, so destroyed last. The window is deleted explicitly at the end of the test,
    // while the database is still there.
    UiDatabase db(UiDatabase::Scripts::Carried);
    RecordedMessages messages;
    // QPointer turns null if the window is destroyed elsewhere, and the delete at the end then
    // does nothing.
    QPointer<quill::ui::ListWindow> form = open();
    TGridFrame *f = form->frame();
    QCOMPARE(f->RightsKey(), rightsKey);
    QCOMPARE(f->gbGrid->title(), title);
    f->actRefresh->trigger();
    // Without this check a grid with no visible columns would skip the loop and pass.
    QVERIFY(!f->GridView->visibleColumns().isEmpty());
    for (int c : f->GridView->visibleColumns()) {
        const QString caption = f->Model->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(caption != f->Model->columns().at(c).spec.name, qPrintable(caption));
        // Differing from the field name is not enough: a caption "Name" for a field NAME would
        // pass the check above and fail here for want of a Cyrillic letter.
        QVERIFY2(caption.contains(QRegularExpression(QStringLiteral("[А-Яа-я]"))), qPrintable(caption));
    }
    QCOMPARE(messages.texts(), QStringList{});
    QCoreApplication::processEvents(); // pending layout, before the picture
    // save() returns false when the file cannot be written, so a missing screenshot folder fails
    // the test too.
    QVERIFY(form->grab().save(quill::test::screenshotFolder() + QStringLiteral("/") + rightsKey +
                              QStringLiteral(".png")));
    delete form;
}

void TestCatalogues::serviceFilter_data()
{
    // Object name of the line edit to type into; the test finds the widget by it.
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    // Services without a category pass the category filter.
    QTest::newRow("category") << QStringLiteral("edCategory") << QStringLiteral("кузов")
                              << QStringList{QStringLiteral("Покраска"), QStringLiteral("Диагностика")};
    // The typed text is lower case and the stored name starts with a capital, so this row also
    // needs a match that ignores case.
    QTest::newRow("name") << QStringLiteral("edServName") << QStringLiteral("шино")
                          << QStringList{QStringLiteral("Шиномонтаж")};
    QTest::newRow("article") << QStringLiteral("edArticul") << QStringLiteral("A-2")
                             << QStringList{QStringLiteral("Шиномонтаж")};
    // Part of a code is enough: "77" is found in 770 and in neither 880 nor 990.
    QTest::newRow("code") << QStringLiteral("edScode") << QStringLiteral("77")
                          << QStringList{QStringLiteral("Покраска")};
}

// Typing into a filter editor refreshes the list with the rows of that filter.
void TestCatalogues::serviceFilter()
{
    QFETCH(QString, editor);
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(QStringLiteral("insert into CSERV (CSERVNAME) values ('Кузовные работы')"));
    db.exec(QStringLiteral("insert into CSERV (CSERVNAME) values ('Колёса')"));
    // The category's ID is selected by name, so the test does not depend on which keys the
    // database generates.
    db.exec(
        QStringLiteral("insert into SERV (SERVNAME, IDCSERV, SERVART, SERVCODE) "
                       "select 'Покраска', ID, 'A-1', '770' from CSERV where CSERVNAME = 'Кузовные работы'"));
    db.exec(QStringLiteral("insert into SERV (SERVNAME, IDCSERV, SERVART, SERVCODE) "
                           "select 'Шиномонтаж', ID, 'A-2', '880' from CSERV where CSERVNAME = 'Колёса'"));
    // No IDCSERV is given here. This is the service without a category that the "category" row
    // expects next to the matching one.
    db.exec(
        QStringLiteral("insert into SERV (SERVNAME, SERVART, SERVCODE) values ('Диагностика', 'B', '990')"));
    RecordedMessages messages;
    QPointer<TServicesFM> form = TfmBase::Create<TServicesFM>(nullptr);
    TGridFrame *f = form->frmServices;
    // All three services are listed before typing, so a shorter list afterwards is the filter's
    // doing.
    QCOMPARE(f->Model->rowCount(), 3);
    auto *edit = form->gbFilter->findChild<QLineEdit *>(editor);
    QVERIFY(edit);
    quill::test::typeText(edit, text);
    // The list may be refreshed only after typeText has returned, so the comparison is retried
    // while events run. It is sensitive to order: the names have to come in the sequence given by
    // the data row.
    QTRY_COMPARE(columnTexts(f, "SERVNAME"), names);
    QCOMPARE(messages.texts(), QStringList{});
    delete form;
}

void TestCatalogues::typedCategoryIsAdded_data()
{
    // Whether the focus leaves the category editor before OK. When it does not, the save itself
    // has to take up the text still being typed.
    QTest::addColumn<bool>("leaveEditor");
    QTest::newRow("left before saving") << true;
    QTest::newRow("saved while typing") << false;
}

// A category typed into the service card that matches no entry is added as a new entry and
// given to the service; the category the service had keeps its name, and the new one is
// offered by the list afterwards.
void TestCatalogues::typedCategoryIsAdded()
{
    QFETCH(bool, leaveEditor);
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(QStringLiteral("insert into CSERV (CSERVNAME) values ('Кузовные работы')"));
    // Selects from CSERV without a condition, which gives exactly one service because exactly one
    // category was inserted.
    db.exec(QStringLiteral("insert into SERV (SERVNAME, IDCSERV) select 'Покраска', ID from CSERV"));
    // The ID of the original category, kept to tell a new entry from a renamed one after the save.
    const QVariant held = db.scalar(QStringLiteral("select ID from CSERV"));
    RecordedMessages messages;
    QPointer<TServicesFM> form = TfmBase::Create<TServicesFM>(nullptr);
    TGridFrame *f = form->frmServices;
    // Puts the dataset on the row that the edit action will open.
    QVERIFY(f->dataset()->locate(u"SERVNAME", QStringLiteral("Покраска")));
    // Runs once the card is shown. A check that fails in here returns from the lambda only, not
    // from the test function.
    WhenModal edit([&](QWidget *w) {
        auto *card = qobject_cast<TComplexFM *>(w);
        QVERIFY(card);
        QCOMPARE(card->windowTitle(), QStringLiteral("Редактировать услугу"));
        // The object name of a lookup's box is put together from the key field, the looked-up
        // table and the field shown: IDCSERV, CSERV and CSERVNAME.
        QCOMPARE(card->findChild<QGroupBox *>(QStringLiteral("IDCSERV_LKP_CSERV_F_CSERVNAME"))->title(),
                 QStringLiteral("Категория услуг"));
        retype(card, QStringLiteral("IDCSERV_LKP_CSERV_F_CSERVNAME"), QStringLiteral("Малярные работы"));
        if (leaveEditor)
            card->findChild<QWidget *>(QStringLiteral("TCXSERVNAME"))->setFocus();
        static_cast<TfmDialog *>(w)->ClickOK();
    });
    // Returns after the card has been closed by the handler, so the results can be checked
    // straight away.
    f->actEdit->trigger();
    QVERIFY(edit.ran());
    QCOMPARE(messages.texts(), QStringList{});
    // Reads the old entry by its ID. Had the save renamed it instead of adding one, this would
    // return the newly typed name.
    QCOMPARE(
        db.scalar(QStringLiteral("select CSERVNAME from CSERV where ID = ") + held.toString()).toString(),
        QStringLiteral("Кузовные работы"));
    const QVariant added =
        db.scalar(QStringLiteral("select ID from CSERV where CSERVNAME = 'Малярные работы'"));
    QVERIFY(!added.isNull());
    QCOMPARE(db.scalar(QStringLiteral("select IDCSERV from SERV where SERVNAME = 'Покраска'")), added);
    QCOMPARE(columnTexts(f, "IDCSERV_LKP_CSERV_F_CSERVNAME"), QStringList{QStringLiteral("Малярные работы")});
    // The data module's own category list has to know the new entry as well, not just the grid.
    quill::Dataset *list = DataDM->dataset(u"spCServOpen");
    QVERIFY(list->locate(u"CSERVNAME", QStringLiteral("Малярные работы")));
    delete form;
}

// A typed category the database refuses (longer than a name may be) is reported, the card
// stays open and the service keeps the category it had.
void TestCatalogues::refusedCategoryStopsTheSave()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(QStringLiteral("insert into CSERV (CSERVNAME) values ('Кузовные работы')"));
    db.exec(QStringLiteral("insert into SERV (SERVNAME, IDCSERV) select 'Покраска', ID from CSERV"));
    const QVariant held = db.scalar(QStringLiteral("select ID from CSERV"));
    RecordedMessages messages;
    ScriptedAsker asker;
    asker.queue(false); // cancel without saving
    QPointer<TServicesFM> form = TfmBase::Create<TServicesFM>(nullptr);
    // Declared outside the first handler because the second one runs after the first has returned;
    // a local object would be gone by then.
    std::unique_ptr<WhenModal> still;
    bool stayed = false;
    WhenModal edit([&](QWidget *card) {
        // No category has this name, so the save has to try to insert it, and 70 characters are
        // more than the database accepts.
        retype(card, QStringLiteral("IDCSERV_LKP_CSERV_F_CSERVNAME"), QString(70, QLatin1Char('x')));
        static_cast<TfmDialog *>(card)->ClickOK();
        // Set up only after ClickOK, so it meets the modal window that remains once the save was
        // refused. The card pointer is captured by value since it is a parameter of the outer
        // lambda, whose lifetime ends first.
        still = std::make_unique<WhenModal>([&, card](QWidget *w) {
            stayed = w == card;
            static_cast<TfmDialog *>(w)->ClickCancel();
        });
    });
    form->frmServices->actEdit->trigger();
    QVERIFY(edit.ran());
    // The second handler needs the event loop to run, hence the retry. The null test covers a
    // first handler that stopped before creating it.
    QTRY_VERIFY(still && still->ran());
    QVERIFY(stayed);
    QCOMPARE(messages.texts().size(), 1);
    // Still one category: the refused name has left no row behind.
    QCOMPARE(db.count(QStringLiteral("CSERV")), 1);
    QCOMPARE(db.scalar(QStringLiteral("select IDCSERV from SERV")), held);
    delete form;
}

// A position chosen in the filter passes the employees of that position and those without one.
void TestCatalogues::employeePositionFilter()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(QStringLiteral("insert into POSITS (POSNAME) values ('Механик')"));
    db.exec(QStringLiteral("insert into POSITS (POSNAME) values ('Мастер')"));
    db.exec(QStringLiteral(
        "insert into EMPLS (EMPLNAME, IDPOS) select 'Иванов', ID from POSITS where POSNAME = 'Механик'"));
    db.exec(QStringLiteral(
        "insert into EMPLS (EMPLNAME, IDPOS) select 'Петров', ID from POSITS where POSNAME = 'Мастер'"));
    db.exec(QStringLiteral("insert into EMPLS (EMPLNAME) values ('Сидоров')"));
    RecordedMessages messages;
    QPointer<TEmployeeFM> form = TfmBase::Create<TEmployeeFM>(nullptr);
    TGridFrame *f = form->frmEmployee;
    QCOMPARE(f->Model->rowCount(), 3);
    const int mechanic = form->cbPosition->findText(QStringLiteral("Механик"));
    // findText gives -1 for an absent text, and index 0 is the entry for no position, so a real
    // position has to be above 0.
    QVERIFY(mechanic > 0); // the list reopened on show knows the new position
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the test emits
    // the signal itself.
    emit form->cbPosition->activated(mechanic);
    // The parentheses around the list are needed: the preprocessor would otherwise split the
    // macro's arguments at the comma inside the braces.
    QTRY_COMPARE(columnTexts(f, "EMPLNAME"),
                 (QStringList{QStringLiteral("Иванов"), QStringLiteral("Сидоров")}));
    emit form->cbPosition->activated(0); // no position: every employee
    QTRY_COMPARE(f->Model->rowCount(), 3);
    QCOMPARE(messages.texts(), QStringList{});
    delete form;
}

// The employee card shows the hiring date read-only and stores an edit, keeping the date.
void TestCatalogues::employeeCard()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(QStringLiteral("insert into EMPLS (EMPLNAME) values ('Иванов')"));
    // Read before the edit, to be compared with the stored value after the save.
    const QVariant hired = db.scalar(QStringLiteral("select SYS_CREATE_DATE from EMPLS"));
    RecordedMessages messages;
    QPointer<TEmployeeFM> form = TfmBase::Create<TEmployeeFM>(nullptr);
    TGridFrame *f = form->frmEmployee;
    WhenModal edit([&](QWidget *w) {
        auto *card = qobject_cast<TComplexFM *>(w);
        QVERIFY(card);
        QCOMPARE(card->windowTitle(), QStringLiteral("Редактировать сотрудника"));
        // The box is found by its field name; findChild without a name then returns a child widget
        // of it, here the date's editor.
        auto *date = card->findChild<QGroupBox *>(QStringLiteral("SYS_CREATE_DATE"))->findChild<QWidget *>();
        QVERIFY(date);
        QVERIFY(!date->isEnabled());
        retype(card, QStringLiteral("EMPL_FULL_NAME"), QStringLiteral("Иванов Иван Иванович"));
        QVERIFY(card->grab().save(quill::test::screenshotFolder() + QStringLiteral("/employee-card.png")));
        static_cast<TfmDialog *>(w)->ClickOK();
    });
    f->actEdit->trigger();
    QVERIFY(edit.ran());
    QCOMPARE(messages.texts(), QStringList{});
    // The query needs no condition because the table holds just the one employee inserted above.
    QCOMPARE(db.scalar(QStringLiteral("select EMPL_FULL_NAME from EMPLS")).toString(),
             QStringLiteral("Иванов Иван Иванович"));
    QCOMPARE(db.scalar(QStringLiteral("select SYS_CREATE_DATE from EMPLS")), hired);
    delete form;
}

// Each row describes one lookup, and its four values have to agree: the box name is keyField,
// "_LKP_", table, "_F_" and nameField joined, as in IDCMAT, CMAT and CMATNAME giving
// IDCMAT_LKP_CMAT_F_CMATNAME.
void TestCatalogues::materialCard_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("nameField");
    QTest::addColumn<QString>("keyField");
    QTest::newRow("category") << QStringLiteral("IDCMAT_LKP_CMAT_F_CMATNAME") << QStringLiteral("CMAT")
                              << QStringLiteral("CMATNAME") << QStringLiteral("IDCMAT");
    QTest::newRow("producer") << QStringLiteral("IDPROD_LKP_PROD_F_PRODNAME") << QStringLiteral("PROD")
                              << QStringLiteral("PRODNAME") << QStringLiteral("IDPROD");
    QTest::newRow("country") << QStringLiteral("IDCNTRY_LKP_CNTRY_F_CNTRYNAME") << QStringLiteral("CNTRY")
                             << QStringLiteral("CNTRYNAME") << QStringLiteral("IDCNTRY");
}

// A material edited in its card: the quantity cannot be edited, and the save keeps the
// quantity stored at that moment (a delivery booked after the list was fetched is not undone);
// a name typed into a lookup becomes a new entry of that list, the old entry keeps its name.
void TestCatalogues::materialCard()
{
    QFETCH(QString, box);
    QFETCH(QString, table);
    QFETCH(QString, nameField);
    QFETCH(QString, keyField);
    UiDatabase db(UiDatabase::Scripts::Carried);
    // For the "category" row this becomes: insert into CMAT (CMATNAME) values ('Старое').
    db.exec(QStringLiteral("insert into %1 (%2) values ('Старое')").arg(table, nameField));
    const QVariant held =
        db.scalar(QStringLiteral("select ID from %1 where %2 = 'Старое'").arg(table, nameField));
    db.exec(QStringLiteral("insert into MAT (MATNAME, QUANTITY, COST, %1) values ('Фильтр', 5, 100, %2)")
                .arg(keyField, held.toString()));
    RecordedMessages messages;
    QPointer<TMaterialsFM> form = TfmBase::Create<TMaterialsFM>(nullptr);
    TGridFrame *f = form->frmMaterials;
    QVERIFY(f->dataset()->locate(u"MATNAME", QStringLiteral("Фильтр")));
    // The list was fetched with 5 and the table now holds 12. A save that wrote back the fetched
    // quantity would leave 5, and the check for 12 below would fail.
    db.exec(QStringLiteral("update MAT set QUANTITY = 12")); // a delivery booked meanwhile
    WhenModal edit([&](QWidget *w) {
        auto *card = qobject_cast<TComplexFM *>(w);
        QVERIFY(card);
        QCOMPARE(card->windowTitle(), QStringLiteral("Редактировать материал"));
        // A field's editor is named TCX followed by the field name, while a lookup's box carries
        // the field name alone.
        QWidget *quantity = card->findChild<QWidget *>(QStringLiteral("TCXQUANTITY"));
        QVERIFY(quantity);
        QVERIFY(!quantity->isEnabled());
        retype(card, QStringLiteral("COST"), QStringLiteral("150"));
        retype(card, box, QStringLiteral("Новое"));
        QVERIFY(card->grab().save(quill::test::screenshotFolder() + QStringLiteral("/material-card.png")));
        static_cast<TfmDialog *>(w)->ClickOK();
    });
    f->actEdit->trigger();
    QVERIFY(edit.ran());
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(db.scalar(QStringLiteral("select COST from MAT")).toDouble(), 150.0);
    QCOMPARE(db.scalar(QStringLiteral("select QUANTITY from MAT")).toInt(), 12);
    QCOMPARE(
        db.scalar(QStringLiteral("select %1 from %2 where ID = %3").arg(nameField, table, held.toString()))
            .toString(),
        QStringLiteral("Старое"));
    const QVariant added =
        db.scalar(QStringLiteral("select ID from %1 where %2 = 'Новое'").arg(table, nameField));
    QVERIFY(!added.isNull());
    // The material now refers to the added entry, no longer to the one it was inserted with.
    QCOMPARE(db.scalar(QStringLiteral("select %1 from MAT").arg(keyField)), added);
    delete form;
}

void TestCatalogues::materialUnitChosenInTheCard_data()
{
    // Counted from the first unit, in the order шт, л, кг, м, компл: one press gives л and four
    // give компл. With 0 the card is saved with the unit it opened with.
    QTest::addColumn<int>("downs"); // presses of the down arrow on the unit's field
    QTest::addColumn<QString>("unit");
    QTest::newRow("pieces-kept") << 0 << QStringLiteral("шт");
    QTest::newRow("litres") << 1 << QStringLiteral("л");
    QTest::newRow("sets") << 4 << QStringLiteral("компл");
}

// A material's unit of measure is chosen from the units in its card, never typed; the list
// shows it. A material that had none stated is counted in pieces.
void TestCatalogues::materialUnitChosenInTheCard()
{
    QFETCH(int, downs);
    QFETCH(QString, unit);
    UiDatabase db(UiDatabase::Scripts::Carried);
    // No UNIT is given, yet the list has to show шт for this row even before the card is opened.
    db.exec(QStringLiteral("insert into MAT (MATNAME, QUANTITY, COST) values ('Антифриз', 5, 100)"));
    RecordedMessages messages;
    QPointer<TMaterialsFM> form = TfmBase::Create<TMaterialsFM>(nullptr);
    TGridFrame *f = form->frmMaterials;
    QVERIFY(f->dataset()->locate(u"MATNAME", QStringLiteral("Антифриз")));
    QCOMPARE(columnTexts(f, "UNIT"), QStringList{QStringLiteral("шт")});
    WhenModal edit([&](QWidget *w) {
        auto *card = qobject_cast<TComplexFM *>(w);
        QVERIFY(card);
        auto *combo = card->findChild<QComboBox *>(QStringLiteral("TCXUNIT"));
        QVERIFY(combo);
        QVERIFY(!combo->isEditable());
        QStringList offered;
        for (int i = 0; i < combo->count(); ++i)
            offered.append(combo->itemText(i));
        // Order matters as much as content here, since the data rows count key presses along this
        // list.
        QCOMPARE(offered, (QStringList{QStringLiteral("шт"), QStringLiteral("л"), QStringLiteral("кг"),
                                       QStringLiteral("м"), QStringLiteral("компл")}));
        QCOMPARE(combo->currentText(), QStringLiteral("шт"));
        combo->setFocus();
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        // Checked before OK, so a wrong selection is told apart from a wrong save.
        QCOMPARE(combo->currentText(), unit);
        static_cast<TfmDialog *>(w)->ClickOK();
    });
    f->actEdit->trigger();
    QVERIFY(edit.ran());
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(db.scalar(QStringLiteral("select UNIT from MAT")).toString(), unit);
    QTRY_COMPARE(columnTexts(f, "UNIT"), QStringList{unit});
    delete form;
}

// The material picker: a material added from it is refused without a name (the card stays
// open with the database's text), stored once named, offered by the refreshed list and by
// the data module's material list; a double click on it closes the picker with its ID.
void TestCatalogues::pickerAddsAndChooses()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(QStringLiteral("insert into MAT (MATNAME) values ('Фильтр')"));
    RecordedMessages messages;
    ScriptedAsker asker;
    // Lives on the stack and is declared after the database, so it is destroyed first and needs no
    // delete.
    TMaterialsDialogFM picker;
    QCOMPARE(picker.frmMaterials->RightsKey(), QStringLiteral("MaterialsDialogFM.frmMaterials"));
    // Outlives both handlers below, because the card is met a second time after the handler that
    // created this one has returned.
    std::unique_ptr<WhenModal> named;
    bool refused = false;
    // Handlers are nested as the windows are: this one works on the picker, "unnamed" on the card
    // opened from it, and "named" on that same card after the refused save.
    WhenModal pick([&](QWidget *w) {
        QCOMPARE(w, &picker);
        QCOMPARE(picker.frmMaterials->Model->rowCount(), 1);
        QVERIFY(picker.actOK->isEnabled());
        // The picker allows choosing and adding, but not editing a material that exists.
        QVERIFY(!picker.frmMaterials->actEdit->isEnabled());
        WhenModal unnamed([&](QWidget *card) {
            QVERIFY(qobject_cast<TComplexFM *>(card));
            QCOMPARE(card->windowTitle(), QStringLiteral("Новый материал"));
            static_cast<TfmDialog *>(card)->ClickOK();
            // Created after the refused ClickOK, so the window it receives should be the card
            // still open; comparing it with the captured pointer proves that no second card was
            // shown.
            named = std::make_unique<WhenModal>([&, card](QWidget *still) {
                refused = still == card;
                QCOMPARE(messages.texts(), QStringList{QStringLiteral("Материал должен иметь название")});
                retype(still, QStringLiteral("MATNAME"), QStringLiteral("Свеча"));
                static_cast<TfmDialog *>(still)->ClickOK();
            });
        });
        // Clicks the button itself instead of triggering an action, so the toolbar's wiring is
        // tested too. The handler for the card has to be in place before this.
        QTest::mouseClick(picker.frmMaterials->ToolButton2, Qt::LeftButton);
        QVERIFY(unnamed.ran());
        QTRY_VERIFY(named && named->ran());
        QVERIFY(refused);
        QVERIFY(columnTexts(picker.frmMaterials, "MATNAME").contains(QStringLiteral("Свеча")));
        // The double-click action takes the current row, so the dataset has to stand on the new
        // material first.
        QVERIFY(picker.frmMaterials->dataset()->locate(u"MATNAME", QStringLiteral("Свеча")));
        picker.frmMaterials->actDblClick->trigger();
    });
    // Runs the picker modally, with the handler above doing all the work meanwhile; true means
    // that a material was chosen.
    QVERIFY(picker.Execute());
    QVERIFY(pick.ran());
    // ID is wrapped in a QVariant to match what scalar returns. The expected key is read by name,
    // as the database generates it.
    QCOMPARE(QVariant(picker.ID), db.scalar(QStringLiteral("select ID from MAT where MATNAME = 'Свеча'")));
    QVERIFY(DataDM->dataset(u"spMatOpen")->locate(u"MATNAME", QStringLiteral("Свеча")));
}

// The moc output is included after this because the Q_OBJECT class is declared in a source file
// and not in a header.
QUILL_TEST_MAIN(TestCatalogues)
#include "tst_catalogues.moc"
