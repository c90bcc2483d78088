/*
 * Drives real list windows through their grid frames, against a database that each test builds for
 * itself. A test opens a window, checks its captions and rows, then triggers the frame's add, edit
 * or delete. Where that opens a modal card, a WhenModal handler is registered beforehand to fill
 * it in and press OK, because the test's own code resumes only after the card closes. Results are
 * then checked in the tables, in the grid and in the recorded messages. The two tests with a data
 * function run once per set of database scripts.
 */
#include "Editors.h"
#include "GridModel.h"
#include "GridView.h"
#include "ListWindow.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uComplexFM.h"
#include "uDataDM.h"
#include "uDictForm.h"
#include "uDiscountFM.h"
#include "uGridFrame.h"
#include "uOperationTypeFM.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using quill::test::RecordedMessages;
using quill::test::ScriptedAsker;
using quill::test::UiDatabase;
using quill::test::WhenModal;
using Scripts = quill::test::UiDatabase::Scripts;

// Lets QVariant carry the enum, which addColumn and QFETCH both rely on. The macro has to stand at
// global scope and before the first use of the type as test data.
Q_DECLARE_METATYPE(UiDatabase::Scripts)

using quill::test::columnTexts;

namespace {

QStringList captions(TGridFrame *f)
{
    // Follows the view's list of visible columns and not the model's full range, so hidden columns
    // stay out of the comparison and the view's order counts.
    QStringList out;
    for (int c : f->GridView->visibleColumns())
        out.append(f->Model->headerData(c, Qt::Horizontal).toString());
    return out;
}

void setMoney(QWidget *card, const char *name, const QString &text)
{
    // The editor is found by object name. QVERIFY2 leaves only this helper when nothing is found:
    // the test is marked failed with the name as its message, but the caller carries on with its
    // next statement.
    auto *e = card->findChild<quill::ui::CurrencyEdit *>(QString::fromLatin1(name));
    QVERIFY2(e, name);
    e->setFocus();
    // Typing replaces the selection, so an old value such as 5,5 becomes 6 and is not added to.
    e->selectAll();
    quill::test::typeText(e, text);
}

// The operation types as a list window with a designed card: one box, OTYPENAME.
class OTypeDesignedCard : public TComplexFM
{
public:
    OTypeDesignedCard(quill::ui::GridView *view, const QString &proc, const QString &parent)
        : TComplexFM(view, proc, parent)
    {
        // The designed-card test compares this name to prove that this descendant was opened, not
        // a generated card.
        setObjectName(QStringLiteral("OTypeDesignedCard"));
        auto *layout = new QVBoxLayout(pnlMain);
        auto *box = new QGroupBox(pnlMain);
        // The box is named after the dataset column and left empty here. The test later finds a
        // line edit inside it that already holds the current row's OTYPENAME, so the name is what
        // ties the box to its field.
        box->setObjectName(QStringLiteral("OTYPENAME"));
        box->setMinimumHeight(55);
        layout->addWidget(box);
    }
};

class OTypeDesignedFM : public quill::ui::ListWindow
{
public:
    // The description does all the work. formName and frameName join into the rights key
    // "OTypeDesignedFM.frmOType", gridTitle becomes the grid box's title and editCaption the
    // card's. Card::Designed goes together with the designedCard factory, which supplies the card
    // class.
    explicit OTypeDesignedFM(TChildHost *host)
        : ListWindow(host, {.formName = QStringLiteral("OTypeDesignedFM"),
                            .frameName = QStringLiteral("frmOType"),
                            .dataset = QStringLiteral("spOTypeOpen"),
                            .procName = QStringLiteral("spOType"),
                            .gridTitle = QStringLiteral("Операции"),
                            .editCaption = QStringLiteral("Операция"),
                            .card = quill::ui::ListWindowSpec::Card::Designed,
                            .editProc = QStringLiteral("spOTypeEdit"),
                            .designedCard = quill::ui::designedCard<OTypeDesignedCard>()})
    {
    }
};

} // namespace

class TestWindows : public QObject
{
    Q_OBJECT
private slots:
    void discountScale_data();
    void discountScale();
    void operationTypes_data();
    void operationTypes();
    void designedCardOfADeclaredList();

private:
    void addScripts();
};

void TestWindows::addScripts()
{
    // The column must be declared before any row is added, and its type and name must match the
    // QFETCH in the tests that use it.
    QTest::addColumn<UiDatabase::Scripts>("scripts");
    QTest::newRow("framework-procedures") << Scripts::Framework;
    QTest::newRow("carried-procedures") << Scripts::Carried;
}

void TestWindows::discountScale_data()
{
    addScripts();
}

// The discount scale end to end: the list with the settings file's captions, a new range
// through the card, an edit, a delete.
void TestWindows::discountScale()
{
    QFETCH(UiDatabase::Scripts, scripts);
    // The database comes before the window, which reads its rows from it on opening. The recorders
    // are also in place by then, so messages raised while opening are caught.
    UiDatabase db(scripts);
    ScriptedAsker asker;
    RecordedMessages messages;
    QPointer<TDiscountFM> form = TfmBase::Create<TDiscountFM>(nullptr);
    form->setWindowTitle(QStringLiteral("Справочник накопительных скидок"));
    TGridFrame *f = form->frmDiscount;
    QCOMPARE(f->RightsKey(), QStringLiteral("DiscountFM.frmDiscount"));
    QCOMPARE(f->gbGrid->title(), QStringLiteral("Справочник накопительных скидок"));
    QCOMPARE(captions(f), (QStringList{QStringLiteral("Сумма от, р."), QStringLiteral("Сумма до, р."),
                                       QStringLiteral("Скидка, %")}));
    // The expected texts go through the same currency formatter the interface code offers, so the
    // check doesn't depend on how separators are written out here.
    QCOMPARE(columnTexts(f, "DTO"),
             (QStringList{quill::ui::formatCurrency(100), quill::ui::formatCurrency(3000),
                          quill::ui::formatCurrency(10000)}));
    QCOMPARE(messages.texts(), QStringList{});
    QCoreApplication::processEvents(); // pending layout, before the picture
    QVERIFY(form->grab().save(quill::test::screenshotFolder() + QStringLiteral("/discount-window.png")));

    // Add: the card over the new blank row.
    WhenModal fillNew([&](QWidget *w) {
        auto *card = qobject_cast<TDictFM *>(w);
        QVERIFY(card);
        QCOMPARE(card->windowTitle(), QStringLiteral("Новый диапазон"));
        QCOMPARE(card->objectName(), QStringLiteral("frmDiscountDictFM"));
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("DFROM_LBL"))->text(),
                 QStringLiteral("Сумма покупок от"));
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("DVALUE_LBL"))->text(),
                 QStringLiteral("Размер скидки, %"));
        QVERIFY(!card->findChild<QWidget *>(QStringLiteral("ID_TCX"))->isEnabled());
        // The new range starts at 10000, where the last existing one ends.
        setMoney(card, "DFROM_TCX", QStringLiteral("10000"));
        setMoney(card, "DTO_TCX", QStringLiteral("50000"));
        // Typed with a decimal comma; the query after the card closes expects the number 5.5.
        setMoney(card, "DVALUE_TCX", QStringLiteral("5,5"));
        QVERIFY(card->grab().save(quill::test::screenshotFolder() + QStringLiteral("/discount-card.png")));
        card->ClickOK();
    });
    f->actAdd->trigger();
    // Without this check, a card that never opened would skip every comparison inside the handler
    // unnoticed.
    QVERIFY(fillNew.ran());
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(db.count(QStringLiteral("DISCOUNTS")), 4);
    QCOMPARE(db.scalar(QStringLiteral("select DVALUE from DISCOUNTS where DFROM = 10000")).toDouble(), 5.5);
    // The current row is the one just added, so the edit and the delete below act on it without a
    // locate.
    QCOMPARE(f->dataset()->value(u"ID").toInt(), f->NewID);

    // Edit the new range.
    WhenModal change([&](QWidget *w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Редактировать диапазон"));
        setMoney(w, "DVALUE_TCX", QStringLiteral("6"));
        static_cast<TfmDialog *>(w)->ClickOK();
    });
    f->actEdit->trigger();
    QVERIFY(change.ran());
    QCOMPARE(db.scalar(QStringLiteral("select DVALUE from DISCOUNTS where DFROM = 10000")).toDouble(), 6.0);

    // Delete it.
    f->actDel->trigger();
    // The whole list is compared, so this also shows that adding and editing asked nothing.
    QCOMPARE(asker.asked(),
             QStringList{QStringLiteral("Вы уверены, что хотите удалить выбранный диапазон?")});
    // Three ranges plus the added one made four; the delete brings both the table and the grid
    // back to three.
    QCOMPARE(db.count(QStringLiteral("DISCOUNTS")), 3);
    QCOMPARE(f->Model->rowCount(), 3);
    QCOMPARE(messages.texts(), QStringList{});
    delete form;
}

void TestWindows::operationTypes_data()
{
    addScripts();
}

// The operation types end to end: the unseeded frame registers itself under its Russian name
// (its frame has no title), a type in use cannot be deleted, a name is changed through the card.
void TestWindows::operationTypes()
{
    QFETCH(UiDatabase::Scripts, scripts);
    UiDatabase db(scripts);
    // Puts operation type 1 in use before the window opens, which is what gets the delete of
    // "Приход" refused further down.
    db.exec(QStringLiteral("insert into STOREMAT (IDOTYPE) values (1)"));
    ScriptedAsker asker;
    RecordedMessages messages;
    QPointer<TOperationTypeFM> form = TfmBase::Create<TOperationTypeFM>(nullptr);
    form->setWindowTitle(QStringLiteral("Справочник складских операций"));
    TGridFrame *f = form->frmOperationType;
    QVERIFY(form->gbFilter->isHidden());
    QCOMPARE(form->gbFilter->title(), QStringLiteral("Параметры выбора"));
    // The ACTIONS row is keyed by form name, a dot and the frame name.
    QCOMPARE(db.scalar(QStringLiteral(
                           "select ACTNAME from ACTIONS where TACTION = 'OperationTypeFM.frmOperationType'"))
                 .toString(),
             QStringLiteral("Справочник складских операций"));
    QCOMPARE(captions(f), QStringList{QStringLiteral("Складская операция")});
    QCOMPARE(columnTexts(f, "OTYPENAME"),
             (QStringList{QStringLiteral("Приход"), QStringLiteral("Расход"), QStringLiteral("Списание"),
                          QStringLiteral("Возврат поставщику")}));
    QCoreApplication::processEvents(); // pending layout, before the picture
    QVERIFY(form->grab().save(quill::test::screenshotFolder() + QStringLiteral("/operationtype-window.png")));

    // Delete acts on the current row, so the row has to be chosen first.
    QVERIFY(f->dataset()->locate(u"OTYPENAME", QStringLiteral("Приход")));
    f->actDel->trigger();
    QCOMPARE(asker.asked(),
             QStringList{QStringLiteral("Вы уверены, что хотите удалить выбранную складскую операцию?")});
    QCOMPARE(messages.texts(),
             QStringList{
                 QStringLiteral("Имеются поставки с данным типом складской операции. Удаление запрещено")});
    // The question was asked and confirmed, yet all four types remain in the table and in the
    // grid.
    QCOMPARE(db.count(QStringLiteral("OTYPE")), 4);
    QCOMPARE(f->Model->rowCount(), 4);
    // Later checks compare the full message list with a single refusal, so the delete's message
    // must go first.
    messages.clear();

    // A seeded kind keeps its meaning: another word is refused and the card stays open with
    // it; a correction of the letter case is stored.
    const QString keepsMeaning = QStringLiteral(
        "Эта запись нужна программе. В её названии можно менять только регистр букв и пробелы");
    QVERIFY(f->dataset()->locate(u"OTYPENAME", QStringLiteral("Списание")));
    auto retype = [](QLineEdit *name, const QString &text) {
        name->setFocus();
        name->selectAll();
        quill::test::typeText(name, text);
        QTest::keyClick(name, Qt::Key_Return); // the list-style card's default button
    };
    // Lives outside the handler because the timer inside sets it after the handler has returned.
    bool refusedAndStayed = false;
    WhenModal rename([&](QWidget *w) {
        auto *card = qobject_cast<TDictFM *>(w);
        QCOMPARE(card->windowTitle(), QStringLiteral("Редактировать складскую операцию"));
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("OTYPENAME_LBL"))->text(),
                 QStringLiteral("Наименование операции"));
        auto *name = card->findChild<QLineEdit *>(QStringLiteral("OTYPENAME_TCX"));
        retype(name, QStringLiteral("Перемещение"));
        // The delay lets the refusal finish before the card is examined. card and name are
        // captured by value since they are locals of a handler that has ended by then; the rest
        // belongs to the test, still waiting in GridViewDblClick. With card as context, the timer
        // doesn't fire if the card is already destroyed. The second retype is accepted and closes
        // the card.
        QTimer::singleShot(50, card, [&, card, name] {
            refusedAndStayed = card->isVisible() && messages.texts() == QStringList{keepsMeaning};
            retype(name, QStringLiteral("СПИСАНИЕ"));
        });
    });
    f->GridViewDblClick();
    QVERIFY(rename.ran());
    QVERIFY(refusedAndStayed);
    // Still one message, so the change of letter case raised none.
    QCOMPARE(messages.texts(), QStringList{keepsMeaning});
    QCOMPARE(db.count(QStringLiteral("OTYPE"), QStringLiteral("OTYPENAME = 'Перемещение'")), 0);
    QCOMPARE(db.count(QStringLiteral("OTYPE"), QStringLiteral("OTYPENAME = 'СПИСАНИЕ'")), 1);
    QVERIFY(columnTexts(f, "OTYPENAME").contains(QStringLiteral("СПИСАНИЕ")));
    delete form;
}

// A declared list window whose card is designed: the frame opens the descendant the
// description builds, over the current row, and its edit is stored through the Edit procedure.
void TestWindows::designedCardOfADeclaredList()
{
    UiDatabase db(Scripts::Framework);
    // A kind of the shop's own: the seeded ones keep their names.
    db.exec(QStringLiteral("insert into OTYPE (OTYPENAME) values ('Инвентаризация')"));
    RecordedMessages messages;
    QPointer<OTypeDesignedFM> form = TfmBase::Create<OTypeDesignedFM>(nullptr);
    TGridFrame *f = form->frame();
    QCOMPARE(f->RightsKey(), QStringLiteral("OTypeDesignedFM.frmOType"));
    QCOMPARE(f->gbGrid->title(), QStringLiteral("Операции"));
    // The description declares no filter, so there is no filter box.
    QVERIFY(!form->filterBox());
    QVERIFY(f->dataset()->locate(u"OTYPENAME", QStringLiteral("Инвентаризация")));
    WhenModal rename([&](QWidget *w) {
        auto *card = qobject_cast<TComplexFM *>(w);
        QVERIFY(card);
        QCOMPARE(card->objectName(), QStringLiteral("OTypeDesignedCard"));
        QCOMPARE(card->windowTitle(), QStringLiteral("Операция"));
        // Looked up in two steps, as the line edit is identified only by the box that holds it.
        auto *name = card->findChild<QGroupBox *>(QStringLiteral("OTYPENAME"))->findChild<QLineEdit *>();
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("Инвентаризация"));
        name->setFocus();
        name->selectAll();
        quill::test::typeText(name, QStringLiteral("Перемещение"));
        QTest::keyClick(name, Qt::Key_Return); // the last box: OK
    });
    f->GridViewDblClick();
    QVERIFY(rename.ran());
    QCOMPARE(messages.texts(), QStringList{});
    // The same word that was refused for the seeded "Списание" is stored here, because this row
    // was added by the test.
    QCOMPARE(db.count(QStringLiteral("OTYPE"), QStringLiteral("OTYPENAME = 'Перемещение'")), 1);
    QVERIFY(columnTexts(f, "OTYPENAME").contains(QStringLiteral("Перемещение")));
    delete form;
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included at
// the end.
QUILL_TEST_MAIN(TestWindows)
#include "tst_windows.moc"
