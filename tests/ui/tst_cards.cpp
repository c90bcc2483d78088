/*
 * Drives the cards that edit one row of a grid, both the kind generated from the columns and the
 * kind designed by hand, through real forms on a freshly filled database. Where a card is opened
 * by triggering a grid action, a callback is armed with WhenModal first; it works on the card and
 * closes it. Code after the trigger then compares the table, the grid, the recorded messages and
 * the questions asked. Cards built directly are shown without a modal loop and checked inline.
 */
#include "Editors.h"
#include "FwForms.h"
#include "GridModel.h"
#include "GridView.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uDataDM.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using quill::test::RecordedMessages;
using quill::test::ScriptedAsker;
using quill::test::UiDatabase;
using quill::test::WhenModal;
using namespace quill::ui;

namespace {

// Searches the whole subtree, and a subclass of T also matches. Callers mostly use the result at
// once, so for a missing name the warning is the last clue before a null pointer is used.
template <class T> T *child(QWidget *w, const QString &name)
{
    T *found = w->findChild<T *>(name);
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

// Types the text as keystrokes instead of calling setText, so the editor sees user input.
// Selecting everything first makes the typed text replace the old value instead of extending it.
void replaceText(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    quill::test::typeText(edit, text);
}

} // namespace

// Qt Test runs init and cleanup around each test function and around each row of a data-driven
// one, so no change made to the database carries over to the next.
class TestCards : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listCardBuildsOneRowPerColumn();
    void listCardRules_data();
    void listCardRules();
    void listCardWithoutGrid();
    void failedSaveKeepsTheCardOpen();
    void failedWriteOfTheRowIsShownAsAFailedSave();
    void cancelAfterChanges_data();
    void cancelAfterChanges();
    void designedCardFillsItsBoxes();
    void enterMovesThenConfirms();

private:
    // Overwrites m_form without deleting the earlier form, so a test calls it at most once.
    TFwFM *open();
    std::unique_ptr<UiDatabase> m_db;
    // Becomes null by itself if the form is destroyed earlier, which keeps the delete in cleanup
    // valid; it is also null in tests that never call open.
    QPointer<TFwFM> m_form;
};

// The first row fills every column the cards show and gets ID 1. The second sets just NAME and
// SUMM, and serves as the row that tests locate and change.
void TestCards::init()
{
    m_db = std::make_unique<UiDatabase>();
    m_db->exec(QStringLiteral(
        "insert into FWROWS (NAME, IDOTYPE, OPER_DATE, FLAG_BIT, SUMM, SYS_KEY, NOTE, COMMENT) "
        "values ('Альфа', 2, '2024-03-31 18:05:00', 1, 1234.5, 'k1', 'n1', 'первая')"));
    m_db->exec(QStringLiteral("insert into FWROWS (NAME, SUMM) values ('Бета', 10)"));
}

void TestCards::cleanup()
{
    // The form and any stray windows go before the database they were opened on.
    delete m_form;
    quill::test::deleteLeftoverWindows();
    m_db.reset();
}

TFwFM *TestCards::open()
{
    m_form = TfmBase::Create<TFwFM>(nullptr);
    return m_form;
}

void TestCards::listCardBuildsOneRowPerColumn()
{
    // Keys in the grid's section are field names, while keys in the card's section are object
    // names of labels, hence COMMENT_LBL. The file is in place before the form is created.
    quill::test::SettingsFile ini(
        "[FwTestFM.frmFw]\nNAME=Наименование\nSUMM=Сумма\n[frmFwDictFM]\nCOMMENT_LBL=Примечание\n");
    RecordedMessages messages;
    TFwFM *form = open();
    // A failed QVERIFY inside the lambda returns from the lambda alone, so the outer function
    // needs this flag to know that the card really was inspected.
    bool looked = false;
    WhenModal inspect([&](QWidget *w) {
        auto *card = qobject_cast<TDictFM *>(w);
        QVERIFY(card);
        looked = true;
        QCOMPARE(card->objectName(), QStringLiteral("frmFwDictFM"));
        QCOMPARE(card->windowTitle(), QStringLiteral("Редактировать строку"));
        QVERIFY(card->EditMode());
        QStringList labels, captions;
        // Direct children come back in the order they were added, so the list also proves that the
        // labels follow the order of the columns.
        for (QLabel *l : card->gbNames->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            labels.append(l->objectName());
            captions.append(l->text());
        }
        // Hidden and read-only columns have labels too, nine in all. The caption checks below
        // index this same list: 1 is NAME, 5 is SUMM, 8 is COMMENT.
        QCOMPARE(labels, (QStringList{QStringLiteral("ID_LBL"), QStringLiteral("NAME_LBL"),
                                      QStringLiteral("IDOTYPE_LKP_OTYPE_F_OTYPENAME_LBL"),
                                      QStringLiteral("OPER_DATE_LBL"), QStringLiteral("FLAG_BIT_LBL"),
                                      QStringLiteral("SUMM_LBL"), QStringLiteral("SYS_KEY_LBL"),
                                      QStringLiteral("VIS_NOTE_LBL"), QStringLiteral("COMMENT_LBL")}));
        // The grid's captions (with the settings file's), then the card's own section.
        QCOMPARE(captions.at(1), QStringLiteral("Наименование"));
        // This column has no entry in the settings, and its caption is the part of the field name
        // before _LKP_, not the full name.
        QCOMPARE(captions.at(2), QStringLiteral("IDOTYPE"));
        QCOMPARE(captions.at(5), QStringLiteral("Сумма"));
        QCOMPARE(captions.at(8), QStringLiteral("Примечание"));

        QVERIFY(!child<QLineEdit>(card, QStringLiteral("ID_TCX"))->isEnabled());
        QCOMPARE(child<QLineEdit>(card, QStringLiteral("ID_TCX"))->text(), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(card, QStringLiteral("NAME_TCX"))->text(), QStringLiteral("Альфа"));
        QVERIFY(child<QLineEdit>(card, QStringLiteral("NAME_TCX"))->isEnabled());
        // The row stores IDOTYPE 2 and the combo shows the matching text. It accepts no new text,
        // so a user can only pick from the list.
        auto *lookup = child<LookupCombo>(card, QStringLiteral("IDOTYPE_LKP_OTYPE_F_OTYPENAME_TCX"));
        QVERIFY(lookup && !lookup->acceptsNewText());
        QCOMPARE(lookup->currentText(), QStringLiteral("Расход"));
        auto *date = child<DateTimeEdit>(card, QStringLiteral("OPER_DATE_TCX"));
        // The stored value has a time, 18:05, but the generated card edits the date alone. The
        // designed card shows the same column with its time.
        QVERIFY(date && date->dateOnly());
        QCOMPARE(date->date(), QDate(2024, 3, 31));
        // The search by type would accept any subclass of QLineEdit, so the exact class name is
        // compared to prove that a bit column gets a plain text editor.
        QCOMPARE(child<QLineEdit>(card, QStringLiteral("FLAG_BIT_TCX"))->metaObject()->className(),
                 "QLineEdit");
        QCOMPARE(child<QLineEdit>(card, QStringLiteral("FLAG_BIT_TCX"))->text(), QStringLiteral("1"));
        QCOMPARE(child<CurrencyEdit>(card, QStringLiteral("SUMM_TCX"))->text(), formatCurrency(1234.5));
        QVERIFY(!child<QLineEdit>(card, QStringLiteral("SYS_KEY_TCX"))->isEnabled());
        QVERIFY(!child<QLabel>(card, QStringLiteral("SYS_KEY_LBL"))->isEnabled());
        // isHidden reports that the widget itself was hidden, whatever the state of its parents.
        // The pair still exists on the card.
        QVERIFY(child<QLabel>(card, QStringLiteral("VIS_NOTE_LBL"))->isHidden());
        QVERIFY(child<QLineEdit>(card, QStringLiteral("VIS_NOTE_TCX"))->isHidden());
        // Labels and editors stand on the same rows.
        for (const char *f : {"NAME", "SUMM", "COMMENT"}) {
            auto *l = child<QLabel>(card, QString::fromLatin1(f) + QStringLiteral("_LBL"));
            auto *e = child<QWidget>(card, QString::fromLatin1(f) + QStringLiteral("_TCX"));
            // Widget positions are relative to their parents, so both are mapped to the card
            // before their heights are compared.
            QCOMPARE(l->mapTo(card, QPoint(0, 0)).y(), e->mapTo(card, QPoint(0, 0)).y());
        }
        // The main panel shows every label plus 30 pixels.
        auto *last = child<QLabel>(card, QStringLiteral("COMMENT_LBL"));
        // Measured from the bottom edge of the last label: if that edge lies at 270 in the panel,
        // the panel must be 300 high.
        QCOMPARE(card->pnlMain->height() - last->mapTo(card->pnlMain, QPoint(0, last->height())).y(), 30);
        QVERIFY(card->grab().save(quill::test::screenshotFolder() + QStringLiteral("/dictcard.png")));
        // Nothing was changed, so cancelling ends the modal card without a question, and trigger()
        // below can return.
        card->ClickCancel();
    });
    form->frmFw->actEdit->trigger();
    QVERIFY(looked);
    QCOMPARE(messages.texts(), QStringList{});
}

// Each row names a field, the exact class of its editor, and whether the editor is enabled and
// visible. The two flags are independent: VIS_X is hidden yet enabled, SYS_IDCUST is shown yet
// disabled.
void TestCards::listCardRules_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("editorClass");
    QTest::addColumn<bool>("isEnabled");
    QTest::addColumn<bool>("isVisible");
    QTest::newRow("id-read-only") << "ID"
                                  << "QLineEdit" << false << true;
    QTest::newRow("dlg-read-only") << "DLG_IDCUST"
                                   << "QLineEdit" << false << true;
    QTest::newRow("password-editable") << "PASSWORD"
                                       << "QLineEdit" << true << true;
    QTest::newRow("sys-read-only") << "SYS_IDCUST"
                                   << "QLineEdit" << false << true;
    QTest::newRow("vis-hidden") << "VIS_X"
                                << "QLineEdit" << true << false;
    QTest::newRow("lookup") << "GOOD_LKP_OTYPE_F_OTYPENAME"
                            << "quill::ui::LookupCombo" << true << true;
    QTest::newRow("date-only") << "STATUS_DATE"
                               << "quill::ui::DateTimeEdit" << true << true;
    QTest::newRow("bit-as-text") << "FLAG_BIT"
                                 << "QLineEdit" << true << true;
    QTest::newRow("money") << "SUMM"
                           << "quill::ui::CurrencyEdit" << true << true;
    QTest::newRow("comment-as-text") << "COMMENT"
                                     << "QLineEdit" << true << true;
}

void TestCards::listCardRules()
{
    QFETCH(QString, field);
    QFETCH(QString, editorClass);
    QFETCH(bool, isEnabled);
    QFETCH(bool, isVisible);
    // Declared before the form and the card, so it is destroyed after both; the frame holds a
    // pointer to it.
    quill::Dataset kinds(DataDM->pFIBDatabaseMain, QStringLiteral("kinds"),
                         QStringLiteral("select * from SPFWKINDS"));
    TfmBase form;
    form.setObjectName(QStringLiteral("KindsFM"));
    auto *frame = new TGridFrame(form.pnlMain);
    frame->setObjectName(QStringLiteral("frmKinds"));
    frame->setDataset(&kinds);
    // The grid is refreshed before the card is built from its view.
    frame->actRefresh->trigger();
    TDictFM card(frame->GridView, QStringLiteral("spKindsEdit"), frame->objectName());
    // Shown with show() and not modally, so the checks can follow inline without a callback.
    card.show();
    // The card's name is the frame's name with DictFM appended: frmKinds gives frmKindsDictFM.
    QCOMPARE(card.objectName(), QStringLiteral("frmKindsDictFM"));
    QWidget *editor = child<QWidget>(&card, field + QStringLiteral("_TCX"));
    QVERIFY(editor);
    QCOMPARE(QString::fromLatin1(editor->metaObject()->className()), editorClass);
    QCOMPARE(editor->isEnabled(), isEnabled);
    QCOMPARE(!editor->isHidden(), isVisible);
    // A label must be hidden or shown together with its editor, so both are held to the same flag.
    QCOMPARE(!child<QLabel>(&card, field + QStringLiteral("_LBL"))->isHidden(), isVisible);
    card.hide();
    delete frame;
}

void TestCards::listCardWithoutGrid()
{
    quill::Dataset one(DataDM->pFIBDatabaseMain, QStringLiteral("one"),
                       QStringLiteral("select * from SPFWKINDS"));
    // With no grid to supply columns, the card takes them from the dataset, which is therefore
    // opened first.
    one.open();
    TDictFM card(&one, QStringLiteral("spKindsEdit"));
    // No frame name was passed, so the name is the bare suffix.
    QCOMPARE(card.objectName(), QStringLiteral("DictFM"));
    card.show();
    const auto labels = card.gbNames->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(labels.size(), one.fieldCount());
    // Every field a text editor captioned with its name; ID and SYS_ still read-only.
    QCOMPARE(child<QLabel>(&card, QStringLiteral("BAD_LKP_NOPE_F_X_LBL"))->text(),
             QStringLiteral("BAD_LKP_NOPE_F_X"));
    // The same column gets a DateTimeEdit when the card is built from a grid.
    QCOMPARE(child<QWidget>(&card, QStringLiteral("STATUS_DATE_TCX"))->metaObject()->className(),
             "QLineEdit");
    // Another difference from the grid case, where this DLG_ field is disabled.
    QVERIFY(child<QWidget>(&card, QStringLiteral("DLG_IDCUST_TCX"))->isEnabled());
    QVERIFY(!child<QWidget>(&card, QStringLiteral("SYS_IDCUST_TCX"))->isEnabled());
    // Collects one value per field in field order, so index 1 is the second field of the current
    // row.
    card.CreateDataArray();
    QCOMPARE(card.DataArray.size(), one.fieldCount());
    QCOMPARE(card.DataArray.at(1).toString(), QStringLiteral("Первая"));
    card.hide();
}

void TestCards::failedSaveKeepsTheCardOpen()
{
    RecordedMessages messages;
    TFwFM *form = open();
    // Makes the second row current, since the edit action opens the card on the current row.
    QVERIFY(form->frmFw->dataset()->locate(u"NAME", QStringLiteral("Бета")));
    int attempts = 0;
    std::function<void(QWidget *)> step;
    std::unique_ptr<WhenModal> again;
    WhenModal first([&](QWidget *w) {
        auto *card = qobject_cast<TDictFM *>(w);
        auto *name = child<QLineEdit>(card, QStringLiteral("NAME_TCX"));
        replaceText(name, QStringLiteral("нельзя"));
        card->ClickOK();
        ++attempts;
        // The refused save: the card is still there, with what was typed.
        QTimer::singleShot(50, card, [&, card, name] {
            QVERIFY(card->isVisible());
            QCOMPARE(name->text(), QStringLiteral("нельзя"));
            QVERIFY(!card->ExecuteError.isEmpty());
            QCOMPARE(messages.texts(), QStringList{QStringLiteral("Название «нельзя» не допускается")});
            replaceText(name, QStringLiteral("Дельта"));
            // The second name is accepted, which closes the card and lets trigger() return.
            card->ClickOK();
            ++attempts;
        });
    });
    form->frmFw->actEdit->trigger();
    QVERIFY(first.ran());
    // Two attempts prove that the delayed part ran as well; first.ran() alone covers just the
    // outer callback.
    QCOMPARE(attempts, 2);
    QCOMPARE(m_db->count(QStringLiteral("FWROWS"), QStringLiteral("NAME = 'Дельта'")), 1);
    QCOMPARE(form->frmFw->dataset()->value(u"NAME").toString(), QStringLiteral("Дельта"));
    // Still the one message from the refusal: the successful save added none.
    QCOMPARE(messages.count(), 1);
}

// A list whose rows are written back as they are posted: the card's post is the write, and the
// engine's refusal of it ends the save as a refusal of the card's own procedure does.
void TestCards::failedWriteOfTheRowIsShownAsAFailedSave()
{
    RecordedMessages messages;
    ScriptedAsker asker;
    asker.queue(false); // closing the refused card drops what it holds
    // Called before the local flag named open is declared, since that flag hides the method for
    // the rest of the function.
    TFwFM *form = open();
    quill::Dataset *rows = form->frmFw->dataset();
    // Names the procedure that writes a posted row and the fields handed to it, in the same order
    // as the grid's columns.
    rows->setWriteBack(QStringLiteral("spFwEdit"),
                       {QStringLiteral("ID"), QStringLiteral("NAME"),
                        QStringLiteral("IDOTYPE_LKP_OTYPE_F_OTYPENAME"), QStringLiteral("OPER_DATE"),
                        QStringLiteral("FLAG_BIT"), QStringLiteral("SUMM"), QStringLiteral("SYS_KEY"),
                        QStringLiteral("VIS_NOTE"), QStringLiteral("COMMENT")});
    QVERIFY(rows->locate(u"NAME", QStringLiteral("Бета")));
    // What the refused card holds, seen before it is closed.
    bool open = false;
    QString typed, kept;
    QStringList shown;
    WhenModal refuse([&](QWidget *w) {
        auto *card = qobject_cast<TDictFM *>(w);
        auto *name = child<QLineEdit>(card, QStringLiteral("NAME_TCX"));
        replaceText(name, QStringLiteral("нельзя"));
        card->ClickOK();
        QTimer::singleShot(50, card, [&, card, name] {
            // Values are copied out and compared after the card has closed. A failing check here
            // would return before ClickCancel and leave the modal card open.
            open = card->isVisible();
            typed = name->text();
            kept = card->ExecuteError;
            shown = messages.texts();
            // The card still holds the refused name, so cancelling asks whether to save; the
            // queued false discards it.
            card->ClickCancel();
        });
    });
    form->frmFw->actEdit->trigger();
    QVERIFY(refuse.ran());
    QVERIFY(open);
    QCOMPARE(typed, QStringLiteral("нельзя"));
    QCOMPARE(shown, QStringList{QStringLiteral("Название «нельзя» не допускается")});
    // The card keeps the same text that was shown to the user. value(0) yields an empty string if
    // no message came, so the test fails instead of stopping on an index error.
    QCOMPARE(kept, shown.value(0));
    QCOMPARE(m_db->count(QStringLiteral("FWROWS"), QStringLiteral("NAME = 'нельзя'")), 0);
    QCOMPARE(messages.count(), 1);
}

// The expected names are in grid order. Saving an edit replaces the second name and leaves two
// rows; saving an addition puts the new name last and makes 2 + 1 = 3.
void TestCards::cancelAfterChanges_data()
{
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("save");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("names");
    const QString a = QStringLiteral("Альфа"), b = QStringLiteral("Бета"), typed = QStringLiteral("Новое");
    QTest::newRow("edit-save") << false << true << 2 << QStringList{a, typed};
    QTest::newRow("edit-discard") << false << false << 2 << QStringList{a, b};
    QTest::newRow("add-save") << true << true << 3 << QStringList{a, b, typed};
    QTest::newRow("add-discard") << true << false << 2 << QStringList{a, b};
}

void TestCards::cancelAfterChanges()
{
    QFETCH(bool, add);
    QFETCH(bool, save);
    ScriptedAsker asker;
    // The answer is queued before the card opens: true saves the typed name, false drops it.
    asker.queue(save);
    RecordedMessages messages;
    TFwFM *form = open();
    QVERIFY(form->frmFw->dataset()->locate(u"NAME", QStringLiteral("Бета")));
    WhenModal typeThenCancel([&](QWidget *w) {
        auto *card = qobject_cast<TDictFM *>(w);
        replaceText(child<QLineEdit>(card, QStringLiteral("NAME_TCX")), QStringLiteral("Новое"));
        card->ClickCancel();
    });
    (add ? form->frmFw->actAdd : form->frmFw->actEdit)->trigger();
    QVERIFY(typeThenCancel.ran());
    // Cancelling a changed card asks exactly once, both when adding and when editing.
    QCOMPARE(asker.asked(), QStringList{QStringLiteral("Данные были изменены. Сохранить?")});
    QTEST(m_db->count(QStringLiteral("FWROWS")), "rows");
    QStringList names;
    // Names are read from the grid's model while the count comes from the table, so a grid left
    // out of step with the database also fails.
    const int c = form->frmFw->Model->columnOfField(u"NAME");
    for (int r = 0; r < form->frmFw->Model->rowCount(); ++r)
        names.append(form->frmFw->Model->index(r, c).data().toString());
    QTEST(names, "names");
    QCOMPARE(messages.texts(), QStringList{});
}

void TestCards::designedCardFillsItsBoxes()
{
    RecordedMessages messages;
    TFwFM *form = open();
    // Set before the trigger, so the edit action opens this designed card in place of the
    // generated one.
    form->cardFactory = [](TGridFrame *f) {
        return new TFwCardFM(f->GridView, QStringLiteral("spFwEdit"), f->objectName());
    };
    // Read before the edit, because the name changes and the row is later looked up by its ID.
    const int id = form->frmFw->dataset()->value(u"ID").toInt();
    WhenModal inspect([&](QWidget *w) {
        auto *card = qobject_cast<TFwCardFM *>(w);
        QVERIFY(card);
        QCOMPARE(card->objectName(), QStringLiteral("FwCardFM"));
        // A default button would be pressed by Enter in a field, while this card uses Enter to
        // move on.
        QVERIFY(!card->AdvGlowButton1->isDefault());
        // A box named after a column receives an editor named TCX plus that name, and takes the
        // column name as its title.
        auto *nameBox = child<QGroupBox>(card, QStringLiteral("NAME"));
        QCOMPARE(card->FindFormControl(QStringLiteral("NAME")), nameBox);
        QCOMPARE(nameBox->title(), QStringLiteral("NAME"));
        auto *name = child<QLineEdit>(nameBox, QStringLiteral("TCXNAME"));
        QCOMPARE(name->text(), QStringLiteral("Альфа"));
        QVERIFY(!child<QLineEdit>(card, QStringLiteral("TCXID"))->isEnabled());
        // The box is found although the case differs, and an unknown name gives 0 instead of an
        // error.
        QCOMPARE(card->GetIntValue(QStringLiteral("id")), id);
        QCOMPARE(card->GetIntValue(QStringLiteral("NOSUCHBOX")), 0);
        auto *money = child<CurrencyEdit>(card, QStringLiteral("TCXSUMM"));
        QVERIFY(money->alignment() & Qt::AlignLeft);
        QVERIFY(!child<DateTimeEdit>(card, QStringLiteral("TCXOPER_DATE"))->dateOnly());
        QCOMPARE(child<DateTimeEdit>(card, QStringLiteral("TCXOPER_DATE"))->displayFormat(),
                 QStringLiteral("dd.MM.yyyy HH:mm"));
        // The memo fills its box.
        auto *memo = child<QPlainTextEdit>(card, QStringLiteral("TCXCOMMENT"));
        auto *commentBox = child<QGroupBox>(card, QStringLiteral("COMMENT"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("первая"));
        // The 40 pixels leave room for the box's title and margins.
        QVERIFY(memo->height() > commentBox->height() - 40);
        // The memo takes no more than its column holds: a paste beyond it is cut where it went in.
        memo->moveCursor(QTextCursor::Start);
        memo->insertPlainText(QString(1030, u'ж'));
        // The six characters already present count towards the limit, so 1024 - 6 = 1018 of the
        // 1030 pasted ones stay and 12 are dropped. The old text after the cursor is kept whole.
        QCOMPARE(memo->toPlainText(), QString(1024 - 6, u'ж') + QStringLiteral("первая"));
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Поле «COMMENT»: не более 1024 символов")});
        // Clears the expected warning, so that the check after the save can demand an empty list.
        messages.clear();
        memo->setPlainText(QStringLiteral("первая"));
        // A check box named after a column is bound to it.
        auto *flag = child<QCheckBox>(card, QStringLiteral("FLAG_BIT"));
        QVERIFY(flag->isChecked());
        QCOMPARE(flag->text(), QStringLiteral("FLAG_BIT"));
        // So is a radio group.
        auto *note = child<DbRadioGroup>(card, QStringLiteral("VIS_NOTE"));
        QCOMPARE(note->title(), QStringLiteral("VIS_NOTE"));
        QCOMPARE(note->value().toString(), QStringLiteral("n1"));
        // Picks the second button, which changes the value from n1 to n2, as the saved row shows.
        note->findChildren<QRadioButton *>().at(1)->click();
        // No box, no editor.
        QVERIFY(!card->findChild<QWidget *>(QStringLiteral("TCXIDOTYPE_LKP_OTYPE_F_OTYPENAME")));
        QVERIFY(!card->findChild<QWidget *>(QStringLiteral("TCXSYS_KEY")));
        QVERIFY(card->grab().save(quill::test::screenshotFolder() + QStringLiteral("/complexcard.png")));
        replaceText(name, QStringLiteral("Альфа-2"));
        // Unchecks the box, so the column goes from 1 to 0.
        flag->click();
        card->ClickOK();
    });
    form->frmFw->actEdit->trigger();
    QVERIFY(inspect.ran());
    QCOMPARE(messages.texts(), QStringList{});
    // The columns without a control travel with the grid's values.
    const auto row =
        DataDM->pFIBDatabaseMain
            .query(QStringLiteral("select NAME, IDOTYPE, SYS_KEY, NOTE, FLAG_BIT from FWROWS where ID = %1")
                       .arg(id))
            .value(0);
    QCOMPARE(row.value(0).toString(), QStringLiteral("Альфа-2"));
    QCOMPARE(row.value(1).toInt(), 2);
    QCOMPARE(row.value(2).toString(), QStringLiteral("k1"));
    QCOMPARE(row.value(3).toString(), QStringLiteral("n2"));
    QCOMPARE(row.value(4).toInt(), 0);
}

// Enter walks the card's fields in the order of their boxes, across rows: the name, the sum
// (its value selected), the date, the memo (where Enter breaks the line and Tab leaves), the
// check box, the radio group; only Enter in that last field confirms, and only with OK enabled.
void TestCards::enterMovesThenConfirms()
{
    RecordedMessages messages;
    TFwFM *form = open();
    form->cardFactory = [](TGridFrame *f) {
        return new TFwCardFM(f->GridView, QStringLiteral("spFwEdit"), f->objectName());
    };
    QStringList focusPath;
    bool stayedWithoutOK = false;
    WhenModal press([&](QWidget *w) {
        auto *card = qobject_cast<TFwCardFM *>(w);
        // Returns the nearest named widget around the focus and also appends its name to
        // focusPath. It is therefore called once per step; a second call would add a duplicate.
        auto focused = [&] {
            QWidget *f = card->focusWidget();
            while (f && f != card && f->objectName().isEmpty())
                f = f->parentWidget(); // the editor a date's inner line belongs to
            focusPath.append(f ? f->objectName() : QString());
            return f;
        };
        auto *name = child<QLineEdit>(card, QStringLiteral("TCXNAME"));
        // The starting field is not recorded, so the expected path begins with the sum.
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
        auto *money = qobject_cast<CurrencyEdit *>(focused());
        QVERIFY(money);
        // Moving there selected the value, as a tab does: typing replaces it.
        quill::test::typeText(money, QStringLiteral("5,5"));
        QTest::keyClick(money, Qt::Key_Return); // the end of the first row: on to the next one
        QTest::keyClick(focused(), Qt::Key_Return);
        auto *memo = qobject_cast<QPlainTextEdit *>(focused());
        QVERIFY(memo);
        QTest::keyClick(memo, Qt::Key_Tab);
        auto *flag = focused();
        // Enter has passed through the earlier fields and none of them has closed the card.
        QCOMPARE(card->ModalResult(), int(TfmDialog::mrNone));
        QTest::keyClick(flag, Qt::Key_Return);
        QWidget *note = card->focusWidget();
        // The focus sits on a single radio button, so the name recorded is that of the group
        // around it.
        focusPath.append(note->parentWidget()->objectName());
        // The last field: with OK disabled nothing happens.
        card->actOK->setEnabled(false);
        QTest::keyClick(note, Qt::Key_Return);
        // The result is stored, not checked here, so the lambda goes on to close the card whatever
        // it was.
        stayedWithoutOK = card->isVisible() && card->ModalResult() == TfmDialog::mrNone;
        card->actOK->setEnabled(true);
        QTest::keyClick(note, Qt::Key_Return);
        QCoreApplication::processEvents(); // the close check
        if (card->isVisible())
            card->ClickCancel(); // not confirmed: closed without saving
    });
    ScriptedAsker asker;
    // Needed only by the fallback cancel above, which would ask about the changed sum. The empty
    // list checked below shows that Enter confirmed the card and no question came up.
    asker.queue(false);
    form->frmFw->actEdit->trigger();
    QVERIFY(press.ran());
    QCOMPARE(asker.asked(), QStringList{});
    QCOMPARE(focusPath, (QStringList{QStringLiteral("TCXSUMM"), QStringLiteral("TCXOPER_DATE"),
                                     QStringLiteral("TCXCOMMENT"), QStringLiteral("FLAG_BIT"),
                                     QStringLiteral("VIS_NOTE")}));
    QVERIFY(stayedWithoutOK);
    QCOMPARE(messages.texts(), QStringList{});
    // The comma typed as decimal separator is stored as 5.5, and nothing of the old 1234.5
    // remains.
    QCOMPARE(m_db->scalar(QStringLiteral("select SUMM from FWROWS where NAME = 'Альфа'")).toDouble(), 5.5);
}

// Supplies main. The moc file is included after it because a class with Q_OBJECT is defined in
// this source file and not in a header.
QUILL_TEST_MAIN(TestCards)
#include "tst_cards.moc"
