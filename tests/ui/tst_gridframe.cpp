/*
 * Drives a TGridFrame, placed in the test form TFwFM, through its actions, keys and mouse clicks,
 * and checks the outcome in the grid, the database, the recorded messages and the questions asked.
 * Before each test, and before each data row of a test, init makes a new database with three rows,
 * and cleanup takes the form and the database away again. The tests build on that row count, those
 * names and those sums, so a change to init's rows changes expected values far below. Modal cards
 * block the call that opens them, so a test sets up a WhenModal callback first and then triggers
 * the action. Rights depend on the global CurrentRoleID together with the ACTIONS and
 * ROLES_ACTIONS rows written for the frame's key.
 */
#include "AmountInWords.h"
#include "FwForms.h"
#include "GridFooter.h"
#include "GridModel.h"
#include "GridView.h"
#include "Icons.h"
#include "Settings.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uDataDM.h"

#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QUrl>

using quill::test::RecordedMessages;
using quill::test::ScriptedAsker;
using quill::test::UiDatabase;
using quill::test::WhenModal;

namespace {

// The form's name, a dot and the frame's name. The same text is the frame's TACTION in ACTIONS,
// its section in the settings file and, after "Grid.", the group of its stored column state, so
// these tests break together if either name changes.
const QString kKey = QStringLiteral("FwTestFM.frmFw");

// The enabled state of refresh, add, edit, delete.
QList<bool> enabled(const TGridFrame *f)
{
    // The order matters to the callers: the rights tests take first() as the refresh state and
    // at(1) as the add state.
    return {f->actRefresh->isEnabled(), f->actAdd->isEnabled(), f->actEdit->isEnabled(),
            f->actDel->isEnabled()};
}

// Collects the display texts of one field in the order the grid shows them, so it also proves
// sorting and filtering. It reads just the rows fetched so far; on a long list wait for
// isFetching() to end first.
QStringList column(TGridFrame *f, const char *field)
{
    QStringList out;
    const int c = f->Model->columnOfField(QString::fromLatin1(field));
    for (int r = 0; r < f->Model->rowCount(); ++r)
        out.append(f->Model->index(r, c).data().toString());
    return out;
}

// The words of a text, split at spaces.
QStringList words(const char *text)
{
    // Splitting at the space means that an entry cannot itself contain one; the names used in the
    // sorting tests are single words for that reason.
    return QString::fromUtf8(text).split(u' ');
}

// What the frame's view held when it first painted after the watch began: its rows and the
// rows its viewport shows.
class FirstPaint : public QObject
{
public:
    // The filter goes on the viewport and not on the view, because the viewport is the widget that
    // receives the paint events of a scroll area. Create the watch just before the paint to be
    // measured: an earlier paint would use it up.
    explicit FirstPaint(TGridFrame *frame) : m_frame(frame)
    {
        frame->GridView->viewport()->installEventFilter(this);
    }
    // Latches at the first paint, so that later paints, made when more rows have arrived, leave
    // the two numbers below as they were.
    bool painted = false;
    int rows = 0;
    // Stays 0 until painted is true, so the two numbers mean something only after waiting for
    // that.
    int shown = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An event filter runs before the watched widget handles the event, so the row count taken
        // here is the one this very paint is going to draw.
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            rows = m_frame->Model->rowCount();
            // The division gives the whole rows that fit, and the 1 adds the row cut off at the
            // bottom: a viewport 410 high with rows of 24 gives 17 + 1 = 18. The max() keeps a
            // section size of 0 from dividing by zero.
            shown = m_frame->GridView->viewport()->height() /
                        std::max(1, m_frame->GridView->verticalHeader()->defaultSectionSize()) +
                    1;
        }
        // The base class answers false, which lets the paint go on to the view; answering true
        // would swallow it and leave the grid undrawn.
        return QObject::eventFilter(watched, event);
    }

private:
    // Not owned. The watch is a local of its test, so it is gone before cleanup deletes the form
    // with this frame.
    TGridFrame *m_frame;
};

} // namespace

// The private slots are found and run by Qt Test in the order of declaration, and a slot with the
// suffix _data supplies the rows for the slot of the same name. A failed check returns from the
// test at once, which is why the form and the database are members freed in cleanup and not locals
// freed at the end of a test.
class TestGridFrame : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void componentsAndIcons();
    void rights_data();
    void rights();
    void inPlaceEditFollowsTheEditRight_data();
    void inPlaceEditFollowsTheEditRight();
    void registersANewKey_data();
    void registersANewKey();
    void keyNeverReplacesTheName();
    void refreshKeepsColumnsAndPosition();
    void captionsFromTheSettingsFile();
    void columnsHiddenByTheSettingsFile();
    void headerClickSorts_data();
    void headerClickSorts();
    void columnStateSurvivesReopening();
    void refreshFailureShowsTheReason();
    void backgroundFetchFailureIsShown();
    void firstScreenPaintsBeforeTheRest_data();
    void firstScreenPaintsBeforeTheRest();
    void emptyListShowsNoData();
    void footerSummaries_data();
    void footerSummaries();
    void addCancelledLeavesNoRow();
    void addSavedShowsTheNewRow();
    void addRefusesARowTheListDoesNotShow();
    void deleteRow_data();
    void deleteRow();
    void editNeedsARow();
    void doubleClick();
    void exportWritesTheWholeGrid();
    void exportNothingOpensOffersSaveAs_data();
    void exportNothingOpensOffersSaveAs();
    void gridKeysRunTheirActions_data();
    void gridKeysRunTheirActions();
    void commandsWriteNothingOnceRegistered();
    void testOpensAnAddCardWithoutARow();

private:
    // The pointer returned is also kept in m_form, so the caller need not delete it. With show
    // false the form is only constructed, and the test triggers the first refresh itself after it
    // has set titles, rights or owner restrictions.
    TFwFM *open(bool show = true);
    // The test list's action registered with the given right for role 2, logged in as role 2.
    void actAsOperatorWithRight(int right);
    // Has to outlive the form, whose datasets work on this database.
    std::unique_ptr<UiDatabase> m_db;
    // A QPointer turns null when a test deletes the form itself, as columnStateSurvivesReopening
    // does, so the delete in cleanup then does nothing instead of freeing it twice.
    QPointer<TFwFM> m_form;
};

void TestGridFrame::init()
{
    // The first row is the only one with a date, a flag, a note and a comment. The tests rely on
    // that: a count over OPER_DATE gives 1, while the sums add up to 1234.5 + 10 + 20 = 1264.5.
    m_db = std::make_unique<UiDatabase>();
    m_db->exec(QStringLiteral(
        "insert into FWROWS (NAME, IDOTYPE, OPER_DATE, FLAG_BIT, SUMM, SYS_KEY, NOTE, COMMENT) "
        "values ('Альфа', 1, '2024-03-31 18:05:00', 1, 1234.5, 'k1', 'n1', 'первая')"));
    // The row that can be deleted; it has no date and no flag, so it also stands for NULL values
    // in sorting and export.
    m_db->exec(QStringLiteral("insert into FWROWS (NAME, IDOTYPE, SUMM) values ('Бета', 2, 10)"));
    // The row whose deletion is refused, see the "refused" case of deleteRow. It has no IDOTYPE
    // either.
    m_db->exec(QStringLiteral("insert into FWROWS (NAME, SUMM) values ('занятая', 20)"));
}

void TestGridFrame::cleanup()
{
    // The form goes first, while the database its datasets use still exists; windows that a failed
    // test left open go next, and the database goes last.
    delete m_form;
    quill::test::deleteLeftoverWindows();
    m_db.reset();
}

// Call it before the frame's first action: it creates the frame's entry in ACTIONS itself, so that
// the frame finds its right ready and need not register.
void TestGridFrame::actAsOperatorWithRight(int right)
{
    m_db->exec(
        QStringLiteral("insert into ACTIONS (ACTNAME, TACTION) values ('Тестовый список', '%1')").arg(kKey));
    // The entry's ID is assigned by the database, so the right is inserted by a select that looks
    // the entry up by its key. A key that matched nothing would insert no right and raise no
    // error.
    m_db->exec(QStringLiteral("insert into ROLES_ACTIONS (ID_ROLE, ID_ACTION, ID_RIGHTS) "
                              "select 2, ID, %1 from ACTIONS where TACTION = '%2'")
                   .arg(right)
                   .arg(kKey));
    // A global that the frame reads again at its later checks, which is how tests switch roles
    // while the form stays open.
    CurrentRoleID = 2;
}

TFwFM *TestGridFrame::open(bool show)
{
    // Create also shows the window, and opening it loads the list: tests that call open() without
    // an argument read rows straight away.
    if (show) {
        m_form = TfmBase::Create<TFwFM>(nullptr);
    } else {
        // No parent, so nothing but cleanup or the test itself deletes it.
        m_form = new TFwFM(nullptr);
    }
    return m_form;
}

void TestGridFrame::componentsAndIcons()
{
    // Nothing is refreshed or shown here; the checks cover only what the constructors of the form
    // and the frame set up.
    TFwFM *form = open(false);
    TGridFrame *f = form->frmFw;
    QCOMPARE(f->gbGrid->objectName(), QStringLiteral("gbGrid"));
    QCOMPARE(f->GridView->objectName(), QStringLiteral("GridView"));
    QCOMPARE(f->sToolBar1->objectName(), QStringLiteral("sToolBar1"));
    const QList<QAction *> actions{f->actAdd, f->actEdit, f->actDel, f->actRefresh, f->actDblClick};
    QStringList captions, names;
    for (QAction *a : actions) {
        captions.append(a->text());
        names.append(a->objectName());
        // Two checks, because a QIcon can be non-null and still yield no picture, for example when
        // its file cannot be loaded.
        QVERIFY2(!a->icon().isNull() && !a->icon().pixmap(32).isNull(), qPrintable(a->objectName()));
        QCOMPARE(a->toolTip(), a->text());
    }
    QCOMPARE(captions,
             (QStringList{QStringLiteral("Добавить"), QStringLiteral("Изменить"), QStringLiteral("Удалить"),
                          QStringLiteral("Обновить"), QStringLiteral("Выбрать")}));
    QCOMPARE(names,
             (QStringList{QStringLiteral("actAdd"), QStringLiteral("actEdit"), QStringLiteral("actDel"),
                          QStringLiteral("actRefresh"), QStringLiteral("actDblClick")}));
    // Left to right: refresh, add, edit, delete; 40 × 40, each showing its action's icon.
    const QList<FrameButton *> buttons{f->ToolButton1, f->ToolButton2, f->ToolButton3, f->ToolButton4};
    // Not the order of the list above: the toolbar starts with refresh, whereas that list follows
    // the captions being compared. Each button is matched to its action by position, so both lists
    // here must stay in step.
    const QList<QAction *> order{f->actRefresh, f->actAdd, f->actEdit, f->actDel};
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i]->boundAction(), order[i]);
        QCOMPARE(buttons[i]->size(), QSize(40, 40));
        // Asks for 28 pixels because the button is 40 wide; again the picture itself is tested and
        // not merely that an icon was set.
        QVERIFY(!buttons[i]->icon().pixmap(28).isNull());
    }
    QCOMPARE(f->pmMain->actions(), QList<QAction *>{f->miExcelExport});
    QCOMPARE(f->miExcelExport->text(), QStringLiteral("Экспорт в Excel"));
    QVERIFY(!f->miExcelExport->icon().isNull());
    // The icons come from the icon theme the program depends on, not from the drawn stand-ins.
    QVERIFY2(!QIcon::fromTheme(QStringLiteral("view-refresh")).isNull(), qPrintable(QIcon::themeName()));
    QCOMPARE(f->GetParentForm(), form);
    // The key is put together from the object names of the form and the frame, so renaming either
    // would detach the stored rights and captions.
    QCOMPARE(f->RightsKey(), kKey);
}

void TestGridFrame::rights_data()
{
    QTest::addColumn<int>("right");
    QTest::addColumn<bool>("ownerDisablesDelete");
    QTest::addColumn<QList<bool>>("expected");
    // The four flags follow the order of enabled(): refresh, add, edit, delete.
    QTest::newRow("forbidden") << 1 << false << QList<bool>{false, false, false, false};
    QTest::newRow("view") << 2 << false << QList<bool>{true, false, false, false};
    // Right 3 gives edit without add and delete; only right 4 brings those two.
    QTest::newRow("change") << 3 << false << QList<bool>{true, false, true, false};
    QTest::newRow("full") << 4 << false << QList<bool>{true, true, true, true};
    // The restriction of the owner wins over the role: with right 4 delete still stays off.
    QTest::newRow("full-owner-disabled") << 4 << true << QList<bool>{true, true, true, false};
}

void TestGridFrame::rights()
{
    QFETCH(int, right);
    QFETCH(bool, ownerDisablesDelete);
    QFETCH(QList<bool>, expected);
    actAsOperatorWithRight(right);
    RecordedMessages messages;
    TFwFM *form = open(false);
    TGridFrame *f = form->frmFw;
    // Done before the first rights check, so the frame meets an action already switched off by its
    // owner and has to remember that this was not its own doing.
    if (ownerDisablesDelete)
        f->actDel->setEnabled(false);
    // The first refresh carries out the rights check; before it the actions still have the state
    // the constructors gave them.
    f->actRefresh->trigger();
    QCOMPARE(enabled(f), expected);
    // Where refresh itself is forbidden the grid stays empty: right 1 expects 0 rows, rights 2 to
    // 4 the three rows of init.
    QCOMPARE(f->Model->rowCount(), expected.first() ? 3 : 0);
    QCOMPARE(f->ToolButton2->isEnabled(), expected.at(1));
    // The rights follow the role both ways: full rights later give back what the rights took,
    // never what the owner disabled; a narrower role again takes it away.
    CurrentRoleID = 1;
    // Called directly and not through trigger(), because QAction ignores a trigger while it is
    // disabled. After right 1 the refresh action is off, and the new role would never be looked
    // at.
    f->actRefreshExecute();
    // Delete comes back only if the owner had left it on; in the last data row it stays off even
    // for role 1.
    QCOMPARE(enabled(f), (QList<bool>{true, true, true, !ownerDisablesDelete}));
    QCOMPARE(f->Model->rowCount(), 3);
    QCOMPARE(f->ToolButton2->isEnabled(), true);
    CurrentRoleID = 2;
    f->actRefreshExecute();
    QCOMPARE(enabled(f), expected);
    // Going back to right 1 also empties the grid that role 1 had just filled, so rows read under
    // wider rights do not stay on view.
    QCOMPARE(f->Model->rowCount(), expected.first() ? 3 : 0);
    QCOMPARE(messages.count(), 0);
}

void TestGridFrame::inPlaceEditFollowsTheEditRight_data()
{
    QTest::addColumn<int>("right");
    QTest::addColumn<bool>("ownerDisablesEdit");
    QTest::addColumn<bool>("editable");
    QTest::newRow("forbidden") << 1 << false << false;
    QTest::newRow("view") << 2 << false << false;
    // In-place editing begins at right 3, the same level at which the edit action is enabled.
    QTest::newRow("change") << 3 << false << true;
    QTest::newRow("full") << 4 << false << true;
    // The owner's own edit command (its card) is no part of the in-place right.
    QTest::newRow("change-edit-command-disabled") << 3 << true << true;
    // The counterpart of the row before: switching the edit command off neither grants nor removes
    // the in-place right, so right 2 still gives no editing.
    QTest::newRow("view-edit-command-disabled") << 2 << true << false;
}

// Cells of the named fields take edits only while the role's right on the frame reaches the
// edit level; other cells never do. An edit is announced once it has run its course, and a
// double click on an editable cell edits it instead of opening the card.
void TestGridFrame::inPlaceEditFollowsTheEditRight()
{
    QFETCH(int, right);
    QFETCH(bool, ownerDisablesEdit);
    QFETCH(bool, editable);
    actAsOperatorWithRight(right);
    RecordedMessages messages;
    TFwFM *form = open(false);
    TGridFrame *f = form->frmFw;
    if (ownerDisablesEdit)
        f->actEdit->setEnabled(false);
    // Given in lower case on purpose of the check below, where the column is looked up as NAME:
    // field names are matched without regard to case.
    f->setInPlaceEdit({QStringLiteral("name")});
    f->actRefresh->trigger();
    f->dataset()->close();
    f->dataset()->open(); // the rows even where the right hides them
    // Under right 1 the refresh stops before showing rows, so the columns are made by hand too;
    // otherwise there would be no cell to ask for its flags.
    f->Model->createColumns();
    QCOMPARE(f->inPlaceEditAllowed(), editable);
    // The selection mode follows the list of fields alone: single cells can be selected even where
    // the role's right forbids editing them.
    QCOMPARE(f->GridView->selectionBehavior(), QAbstractItemView::SelectItems);
    const QModelIndex name = f->Model->index(0, f->Model->columnOfField(u"NAME"));
    const QModelIndex summ = f->Model->index(0, f->Model->columnOfField(u"SUMM"));
    QCOMPARE(bool(f->Model->flags(name) & Qt::ItemIsEditable), editable);
    // SUMM is not in the list given to setInPlaceEdit, so it stays read-only at right 4 as well.
    QVERIFY(!(f->Model->flags(summ) & Qt::ItemIsEditable));
    QSignalSpy edited(f, &TGridFrame::cellEdited);
    // setData must itself refuse a cell without the right; the flags only keep the view from
    // opening an editor, they do not stop a direct call.
    QCOMPARE(f->Model->setData(name, QStringLiteral("Гамма")), editable);
    // The signal does not come from within setData but later from the event loop, hence the
    // waiting comparison.
    QTRY_COMPARE(edited.size(), editable ? 1 : 0);
    if (editable) {
        QCOMPARE(edited.at(0), (QVariantList{0, name.column()}));
        // Should a card open after all, this closes it, so the mistake shows up as a failed check
        // and not as a test hanging in a modal loop.
        WhenModal card([](QWidget *w) { static_cast<TfmDialog *>(w)->ClickCancel(); });
        emit f->GridView->doubleClicked(name);
        QVERIFY(!card.ran());
    }
    // A later check with full rights gives the cells back; the narrower role takes them again.
    CurrentRoleID = 1;
    // Called directly for the same reason as in rights(): under right 1 the action is disabled and
    // would ignore a trigger.
    f->actRefreshExecute();
    QVERIFY(f->inPlaceEditAllowed());
    QVERIFY(f->Model->flags(name) & Qt::ItemIsEditable);
    CurrentRoleID = 2;
    f->actRefreshExecute();
    QCOMPARE(f->inPlaceEditAllowed(), editable);
    // An empty list turns in-place editing off altogether and brings back the selection of whole
    // rows, even though the role may still hold the right.
    f->setInPlaceEdit({});
    QVERIFY(!(f->Model->flags(name) & Qt::ItemIsEditable));
    QCOMPARE(f->GridView->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(messages.texts(), QStringList{});
}

void TestGridFrame::registersANewKey_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("rightsName"); // the owner's name for a frame its box does not title
    QTest::addColumn<QString>("registeredName");
    // The blanks around the title are there to be trimmed before the name is stored.
    QTest::newRow("titled") << QStringLiteral("  Тестовый список ") << QString()
                            << QStringLiteral("Тестовый список");
    // A title of blanks counts as no title, so the name given by setRightsName takes its place.
    QTest::newRow("named-by-its-owner")
        << QStringLiteral("  ") << QStringLiteral("Список в закладке") << QStringLiteral("Список в закладке");
    // Nothing names it and the list lacks its entry: it makes itself known under its key.
    QTest::newRow("untitled") << QStringLiteral("  ") << QString() << kKey;
}

void TestGridFrame::registersANewKey()
{
    QFETCH(QString, title);
    QFETCH(QString, rightsName);
    QFETCH(QString, registeredName);
    // The premise of the test: the frame has no entry yet, so the refresh below has to create it.
    QCOMPARE(m_db->count(QStringLiteral("ACTIONS"), QStringLiteral("TACTION = '%1'").arg(kKey)), 0);
    // A dataset that is already open does not contain the entry about to be added, so the frame
    // has to read it afresh before it can find its own right.
    DataDM->dataset(u"spActionsOpen")->open(); // opened before the key exists
    RecordedMessages messages;
    TFwFM *form = open(false);
    // Title and name must be set before the refresh, since that is when the entry is written.
    form->frmFw->gbGrid->setTitle(title);
    form->frmFw->setRightsName(rightsName);
    form->frmFw->actRefresh->trigger();
    QCOMPARE(messages.count(), 0);
    QCOMPARE(
        m_db->scalar(QStringLiteral("select ACTNAME from ACTIONS where TACTION = '%1'").arg(kKey)).toString(),
        registeredName);
    // Found by the second lookup of the same refresh: the administrator's default right.
    QCOMPARE(enabled(form->frmFw), (QList<bool>{true, true, true, true}));
    QCOMPARE(form->frmFw->Model->rowCount(), 3);
    // Every action run registers again, renaming, never adding.
    form->frmFw->setRightsName(QString());
    // The owner's name was cleared just before, so the new title is the only source of a name for
    // this run.
    form->frmFw->gbGrid->setTitle(QStringLiteral("Другое имя"));
    form->frmFw->actRefresh->trigger();
    // Still one entry: the row is found by its key and only its ACTNAME changes.
    QCOMPARE(m_db->count(QStringLiteral("ACTIONS"), QStringLiteral("TACTION = '%1'").arg(kKey)), 1);
    QCOMPARE(
        m_db->scalar(QStringLiteral("select ACTNAME from ACTIONS where TACTION = '%1'").arg(kKey)).toString(),
        QStringLiteral("Другое имя"));
}

// A frame without a title or a name of its owner leaves its entry as it is: the users
// window goes on showing the entry's name, never the frame's key, and the rights hold.
void TestGridFrame::keyNeverReplacesTheName()
{
    // Creates the entry with the name "Тестовый список", which has to survive the refresh below.
    actAsOperatorWithRight(3);
    RecordedMessages messages;
    TFwFM *form = open(false);
    form->frmFw->gbGrid->setTitle(QString());
    form->frmFw->actRefresh->trigger();
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(
        m_db->scalar(QStringLiteral("select ACTNAME from ACTIONS where TACTION = '%1'").arg(kKey)).toString(),
        QStringLiteral("Тестовый список"));
    // The right is found by the key and not by the name, so right 3 works as usual for a frame
    // without a title.
    QCOMPARE(enabled(form->frmFw), (QList<bool>{true, false, true, false}));
    QCOMPARE(form->frmFw->Model->rowCount(), 3);
}

void TestGridFrame::refreshKeepsColumnsAndPosition()
{
    TFwFM *form = open();
    TGridFrame *f = form->frmFw;
    const int columns = f->Model->columnCount();
    // Remembered from before the refresh: columns added a second time would show as 18.
    QCOMPARE(columns, 9);
    f->GridView->setUserColumnVisible(f->Model->columnOfField(u"COMMENT"), false);
    // Rows count from 0, so this is the third and last row of init.
    f->dataset()->setCurrentRow(2);
    f->actRefresh->trigger();
    QCOMPARE(f->Model->columnCount(), columns);
    QVERIFY(f->GridView->isColumnHidden(f->Model->columnOfField(u"COMMENT")));
    QCOMPARE(f->dataset()->currentRow(), 2);
    QCOMPARE(f->GridView->currentIndex().row(), 2);
    // The empty braces stand for the root parent index; the current row and the selected row are
    // separate things in Qt, so both are checked.
    QVERIFY(f->GridView->selectionModel()->isRowSelected(2, {}));
    // The same position number after a filter change, which may be another row.
    form->edName->setText(QStringLiteral("а"));
    // All three names contain "а", so this filter drops nothing and only proves that the match is
    // "contains".
    f->actRefresh->trigger();
    QCOMPARE(column(f, "NAME"),
             (QStringList{QStringLiteral("Альфа"), QStringLiteral("Бета"), QStringLiteral("занятая")}));
    form->edName->setText(QStringLiteral("ет"));
    f->actRefresh->trigger();
    QCOMPARE(column(f, "NAME"), QStringList{QStringLiteral("Бета")});
    // Only "Бета" is left, so the remembered position 2 no longer exists and the position falls
    // back to 0, the last row there is.
    QCOMPARE(f->dataset()->currentRow(), 0);
}

void TestGridFrame::captionsFromTheSettingsFile()
{
    {
        // The settings file carried beside the program is the one read by default.
        QCOMPARE(QFileInfo(quill::ui::settings::filePath()).fileName(), QStringLiteral("quillmoret.ini"));
        // Checked in a block of its own, before the SettingsFile below puts a file of the test's
        // own in its place.
        QVERIFY(QFileInfo::exists(quill::ui::settings::filePath()));
    }
    // Two traps in the text: the comma in "Сумма, р." must stay part of the caption and not split
    // it into a list, and the ID caption in the section of another frame must not reach this one.
    quill::test::SettingsFile ini(
        "[FwTestFM.frmFw]\nNAME=Наименование\nSUMM=Сумма, р.\n[Other.frmFw]\nID=Чужой\n");
    TFwFM *form = open();
    TGridFrame *f = form->frmFw;
    // Asks the model and not the header widget, as the caption comes from there.
    auto caption = [&](const char *field) {
        return f->Model->headerData(f->Model->columnOfField(QString::fromLatin1(field)), Qt::Horizontal)
            .toString();
    };
    QCOMPARE(caption("NAME"), QStringLiteral("Наименование"));
    QCOMPARE(caption("SUMM"), QStringLiteral("Сумма, р."));
    // Without an entry in the frame's own section the field's name serves as the caption.
    QCOMPARE(caption("ID"), QStringLiteral("ID"));
    // A lookup column is captioned by the field it stands for, while its key in the settings file
    // is its own longer name, as the written section shows below.
    QCOMPARE(caption("IDOTYPE_LKP_OTYPE_F_OTYPENAME"), QStringLiteral("IDOTYPE"));
    // WriteColumnCaption writes every column under the same section and keys.
    f->WriteColumnCaption();
    const QHash<QString, QString> written = quill::ui::settings::readSection(kKey);
    // One entry for each column of the model, hidden ones included, so that a caption can be
    // filled in for a column the user does not see yet.
    QCOMPARE(written.size(), f->Model->columnCount());
    QCOMPARE(written.value(QStringLiteral("IDOTYPE_LKP_OTYPE_F_OTYPENAME")), QStringLiteral("IDOTYPE"));
    QCOMPARE(written.value(QStringLiteral("NAME")), QStringLiteral("Наименование"));
    QCOMPARE(written.value(QStringLiteral("SUMM")), QStringLiteral("Сумма, р."));
    // Writing one section must leave the others in the file untouched.
    QCOMPARE(quill::ui::settings::readSection(QStringLiteral("Other.frmFw")).value(QStringLiteral("ID")),
             QStringLiteral("Чужой"));
    // The parsed file is kept between reads, but one edited by hand meanwhile is read anew.
    QFile edited(quill::ui::settings::filePath());
    // Append keeps what WriteColumnCaption has just written.
    QVERIFY(edited.open(QIODevice::Append));
    // The section already exists further up, so its heading now occurs twice and the reader has to
    // take the second part into account as well.
    edited.write("[Other.frmFw]\nNAME=Своё\n");
    // Closing flushes the text to the disk; before that the reader could still see the old file.
    edited.close();
    QCOMPARE(quill::ui::settings::readSection(QStringLiteral("Other.frmFw")).value(QStringLiteral("NAME")),
             QStringLiteral("Своё"));
}

// The section's "Hidden" fields start hidden, are offered by the header's menu, and a column
// the user shows again stays shown through later refreshes; a protocol-hidden column stays
// out of the menu.
void TestGridFrame::columnsHiddenByTheSettingsFile()
{
    // The uneven blanks around "=" and the commas test the trimming, and NOSUCH names no column
    // and has to be passed over without harm.
    quill::test::SettingsFile ini(
        "[FwTestFM.frmFw]\nHidden = COMMENT, SYS_KEY ,NOSUCH\nCOMMENT=Примечание\n");
    TFwFM *form = open();
    TGridFrame *f = form->frmFw;
    const int note = f->Model->columnOfField(u"COMMENT");
    const int name = f->Model->columnOfField(u"NAME");
    QVERIFY(note >= 0 && name >= 0);
    QVERIFY(f->GridView->isColumnHidden(note));
    QVERIFY(!f->GridView->isColumnHidden(name));
    // Named in "Hidden" too, but this one is hidden by its protocol, so the menu below must not
    // offer it in spite of the settings file.
    QVERIFY(f->GridView->isColumnHidden(f->Model->columnOfField(u"SYS_KEY")));
    // Made without a parent, so the unique_ptr is its only owner.
    std::unique_ptr<QMenu> menu(f->GridView->createColumnMenu(nullptr));
    QAction *entry = nullptr;
    for (QAction *a : menu->actions()) {
        QVERIFY(a->text() != QStringLiteral("SYS_KEY"));
        // The menu lists captions and not field names, therefore the entry is found under the
        // caption from the settings file.
        if (a->text() == QStringLiteral("Примечание"))
            entry = a;
    }
    QVERIFY(entry && !entry->isChecked());
    // setChecked emits toggled and not triggered, so the menu entry has to react to toggled for
    // the column to appear.
    entry->setChecked(true);
    QVERIFY(!f->GridView->isColumnHidden(note));
    f->actRefresh->trigger();
    // The "Hidden" list only sets the starting state; applying it again at the refresh would undo
    // the user's choice.
    QVERIFY(!f->GridView->isColumnHidden(note));
}

void TestGridFrame::headerClickSorts_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("ascending");  // the names, after one click
    QTest::addColumn<QStringList>("descending"); // after a second one
    // Russian text by the collation (case aside, "ё" after "е"), not by code points.
    QTest::newRow("russian text") << QStringLiteral("NAME") << words("Альфа Бета еда Ёлка Жук занятая")
                                  << words("занятая Жук Ёлка еда Бета Альфа");
    // Compared as numbers: 2, 9, 10, 20, 100.5, 1234.5. As texts "10" would come before "2" and
    // "1234.5" before "9".
    QTest::newRow("money") << QStringLiteral("SUMM") << words("Жук Ёлка Бета занятая еда Альфа")
                           << words("Альфа еда занятая Бета Ёлка Жук");
    // Dates as moments, not as "dd.MM.yyyy" texts; no date first, in the list's order.
    QTest::newRow("date") << QStringLiteral("OPER_DATE") << words("Бета занятая Ёлка Жук Альфа еда")
                          << words("еда Альфа Жук Ёлка Бета занятая");
    // The values are 2, 3, 9 and 12, with none for "Бета" and "занятая". These two go first when
    // ascending and last when descending, but keep their own order both times: equal rows are not
    // turned round.
    QTest::newRow("number") << QStringLiteral("FLAG_BIT") << words("Бета занятая Ёлка Жук еда Альфа")
                            << words("Альфа еда Жук Ёлка Бета занятая");
}

void TestGridFrame::headerClickSorts()
{
    QFETCH(QString, field);
    QFETCH(QStringList, ascending);
    QFETCH(QStringList, descending);
    // A value of two digits tells a numeric sort from a sort by text, which would put 12 before 2.
    m_db->exec(QStringLiteral("update FWROWS set FLAG_BIT = 12 where NAME = 'Альфа'"));
    m_db->exec(QStringLiteral("insert into FWROWS (NAME, OPER_DATE, FLAG_BIT, SUMM) values "
                              "('Ёлка', '2023-01-05 10:00:00', 2, 9)"));
    m_db->exec(QStringLiteral("insert into FWROWS (NAME, OPER_DATE, FLAG_BIT, SUMM) values "
                              "('еда', '2025-06-01 09:00:00', 9, 100.5)"));
    m_db->exec(QStringLiteral("insert into FWROWS (NAME, OPER_DATE, FLAG_BIT, SUMM) values "
                              "('Жук', '2023-12-31 23:00:00', 3, 2)"));
    TFwFM *form = open();
    TGridFrame *f = form->frmFw;
    // The mouse clicks below are aimed at positions on the screen, so the window must be laid out
    // and shown first.
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // Before a click the rows stand in the order of insertion, which makes "Жук" row 5.
    QCOMPARE(column(f, "NAME"), (words("Альфа Бета занятая Ёлка еда Жук")));
    // The user is on "Жук".
    const int name = f->Model->columnOfField(u"NAME");
    QTest::mouseClick(f->GridView->viewport(), Qt::LeftButton, {},
                      f->GridView->visualRect(f->Model->index(5, name)).center());
    QCOMPARE(f->dataset()->value(u"NAME").toString(), QStringLiteral("Жук"));

    // Used for the header as well, whose sections have the model's column numbers, whatever their
    // place on the screen.
    const int c = f->Model->columnOfField(field);
    QHeaderView *header = f->GridView->horizontalHeader();
    // Aims at the middle of the caption, away from the edges, where a press would start to resize
    // the column. The position is worked out anew at each click, since widths may have changed.
    const auto clickCaption = [&] {
        const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    clickCaption();
    QCOMPARE(column(f, "NAME"), ascending);
    QCOMPARE(header->sortIndicatorSection(), c);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // The same record stays current, in the grid and in the dataset.
    QCOMPARE(f->dataset()->value(u"NAME").toString(), QStringLiteral("Жук"));
    // The current cell may be in another column, so the name is read from the same row's NAME
    // cell.
    QCOMPARE(f->GridView->currentIndex().siblingAtColumn(name).data().toString(), QStringLiteral("Жук"));

    clickCaption();
    QCOMPARE(column(f, "NAME"), descending);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(f->GridView->currentIndex().siblingAtColumn(name).data().toString(), QStringLiteral("Жук"));

    // A refresh keeps the order, and moving up goes to the row shown above.
    f->actRefresh->trigger();
    QCOMPARE(column(f, "NAME"), descending);
    QCOMPARE(f->dataset()->value(u"NAME").toString(), QStringLiteral("Жук"));
    f->GridView->setFocus();
    // The up key has to follow the sorted order and not the order of the dataset. Sorted by sum
    // descending "Жук" is last and "Ёлка" is above it, while in the dataset "еда" comes before it.
    QTest::keyClick(f->GridView, Qt::Key_Up);
    // The index is never -1, because "Жук" does not come first in one of the four descending
    // lists.
    QCOMPARE(f->dataset()->value(u"NAME").toString(), descending.at(descending.indexOf(u"Жук"_qs) - 1));
}

void TestGridFrame::columnStateSurvivesReopening()
{
    TFwFM *form = open();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    TGridFrame *f = form->frmFw;
    QHeaderView *header = f->GridView->horizontalHeader();
    const int name = f->Model->columnOfField(u"NAME");
    const int summ = f->Model->columnOfField(u"SUMM");
    const int comment = f->Model->columnOfField(u"COMMENT");
    // As the user does: the name dragged to the end, the comment hidden from the header's menu,
    // the sum widened.
    header->moveSection(header->visualIndex(name), header->count() - 1);
    std::unique_ptr<QMenu> menu(f->GridView->createColumnMenu(nullptr));
    for (QAction *a : menu->actions())
        if (a->data().toInt() == comment)
            a->setChecked(false);
    header->resizeSection(summ, header->sectionSize(summ) * 3);
    // Taken as field names in the order shown, which can be compared with another form's list even
    // if the column numbers differed.
    const QStringList shown = [&] {
        QStringList out;
        for (int c : f->GridView->visibleColumns())
            out.append(f->Model->column(c).spec.name);
        return out;
    }();
    QCOMPARE(shown.last(), QStringLiteral("NAME"));
    QVERIFY(!shown.contains(u"COMMENT"_qs));
    // A ratio is compared and not the pixels: it holds even if both widths are scaled by the same
    // factor to fit the window.
    const double share = double(header->sectionSize(summ)) / header->sectionSize(name);
    // The state has to be stored by the time the form is gone; the form opened next can only know
    // it from there.
    delete form;

    // Another state names a column this version lacks and not one it has: what it names applies.
    form = open();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    f = form->frmFw;
    header = f->GridView->horizontalHeader();
    QStringList again;
    for (int c : f->GridView->visibleColumns())
        again.append(f->Model->column(c).spec.name);
    QCOMPARE(again, shown);
    QVERIFY(f->GridView->isColumnHidden(comment));
    // Allows a tenth of the old ratio for rounding to whole pixels.
    QVERIFY(qAbs(double(header->sectionSize(summ)) / header->sectionSize(name) - share) < 0.1 * share);
    delete form;

    // Replaces the stored state with one written by hand: items of name and width, with "hidden"
    // as a third part. NOSUCH must be ignored, and OPER_DATE is left out deliberately for the last
    // check.
    quill::ui::settings::setUserValues(
        QStringLiteral("Grid.") + kKey,
        {{QStringLiteral("Columns"), words("NOSUCH:40 COMMENT:80 SUMM:90:hidden NAME:100")}});
    form = open();
    f = form->frmFw;
    QStringList fromOld;
    for (int c : f->GridView->visibleColumns())
        fromOld.append(f->Model->column(c).spec.name);
    QVERIFY(fromOld.contains(u"COMMENT"_qs));
    QVERIFY(fromOld.indexOf(u"COMMENT"_qs) < fromOld.indexOf(u"NAME"_qs)); // as stored
    QVERIFY(f->GridView->isColumnHidden(summ));
    QVERIFY(fromOld.contains(u"OPER_DATE"_qs)); // a column the state does not name stays shown
}

void TestGridFrame::refreshFailureShowsTheReason()
{
    RecordedMessages messages;
    TFwFM *form = open(false);
    // The table does not exist, so the select fails as soon as the dataset is opened.
    quill::Dataset missing(DataDM->pFIBDatabaseMain, QStringLiteral("missing"),
                           QStringLiteral("select * from SPNOSUCHOPEN"));
    form->frmFw->setDataset(&missing);
    form->frmFw->actRefresh->trigger();
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.texts().first().startsWith(QStringLiteral("Не удалось обновить таблицу\r\nПричина: ")),
             qPrintable(messages.texts().first()));
    // The reason passed on is the database's own text, recognised here by the name it complains
    // about.
    QVERIFY(messages.texts().first().contains(QStringLiteral("SPNOSUCHOPEN")));
    // The frame only points at the dataset, and the one made here ends with this function, so the
    // form's own is put back first.
    form->frmFw->setDataset(form->spFwOpen.get());
}

// The cursor fails after the first slice, while the rest arrives in the background: the
// user is told, and the rows already there stay.
void TestGridFrame::backgroundFetchFailureIsShown()
{
    RecordedMessages messages;
    TFwFM *form = open(false);
    quill::Dataset failing(DataDM->pFIBDatabaseMain, QStringLiteral("failing"),
                           QStringLiteral("select * from SPFWFAILS(5000)"));
    // The form's dataset is replaced before the first refresh, so that the failing select is the
    // first thing the frame reads.
    form->frmFw->setDataset(&failing);
    form->frmFw->actRefresh->trigger();
    // The refresh itself succeeds, as its first slice is read without error; a message at this
    // point would mean the failure came too early for this test.
    QCOMPARE(messages.texts(), QStringList{});
    QVERIFY(form->frmFw->Model->isFetching());
    // Waiting also runs the event loop, in which the background fetch goes on and meets the error.
    // Fetching must end there, or the frame would try for ever.
    QTRY_VERIFY(!form->frmFw->Model->isFetching());
    QCOMPARE(messages.count(), 1);
    QVERIFY2(
        messages.texts().first().startsWith(QStringLiteral("Не удалось обновить таблицу\r\nПричина: ")) &&
            messages.texts().first().contains(QStringLiteral("Название «нельзя» не допускается")),
        qPrintable(messages.texts().first()));
    // A failure in the background must not clear the grid: at least the first slice remains.
    QVERIFY(form->frmFw->Model->rowCount() >= TGridFrame::kFirstRows);
    // As in refreshFailureShowsTheReason, the frame is detached from the local dataset before that
    // is destroyed.
    form->frmFw->setDataset(form->spFwOpen.get());
}

void TestGridFrame::firstScreenPaintsBeforeTheRest_data()
{
    QTest::addColumn<bool>("refreshed"); // by F5 in the shown window, else at its opening
    QTest::newRow("opening") << false;
    QTest::newRow("refresh") << true;
}

// A long list shows its first screen, all of it, before the rest is fetched in the background,
// then the rest arrives.
void TestGridFrame::firstScreenPaintsBeforeTheRest()
{
    QFETCH(bool, refreshed);
    // Adds 3000 rows in one statement, numbered 0 to 2999; with the three of init the list has
    // 3003.
    m_db->exec(
        QStringLiteral("execute block as declare i integer = 0; begin "
                       "while (i < 3000) do begin "
                       "insert into FWROWS (NAME, SUMM) values ('строка ' || :i, :i); i = i + 1; end end"));
    // Declared first and filled later, as the right moment to start watching differs between the
    // two cases.
    std::unique_ptr<FirstPaint> watch;
    TGridFrame *f = nullptr;
    if (refreshed) {
        f = open()->frmFw;
        m_form->resize(700, 500);
        // The fetch begun at the opening must be over and its pending paints done, or the watch
        // would catch one of those and not the paint after F5.
        QTRY_VERIFY(!f->Model->isFetching());
        QCoreApplication::processEvents();
        watch = std::make_unique<FirstPaint>(f);
        QTest::keyClick(f->GridView, Qt::Key_F5);
    } else {
        f = open()->frmFw; // shown, its first paint still to come
        watch = std::make_unique<FirstPaint>(f);
    }
    QTRY_VERIFY(watch->painted);
    // At least a full screen, so that no empty strip shows, and at most two rows more, so that the
    // rest was not waited for. With 18 rows on the screen, 18 to 20 pass.
    QVERIFY2(watch->rows >= watch->shown && watch->rows <= watch->shown + 2,
             qPrintable(QStringLiteral("%1 rows for %2 on the screen").arg(watch->rows).arg(watch->shown)));
    QTRY_VERIFY(!f->Model->isFetching());
    QCOMPARE(f->Model->rowCount(), 3003);
}

void TestGridFrame::emptyListShowsNoData()
{
    TFwFM *form = open();
    form->resize(700, 400);
    // The text is absent while there are rows; otherwise the check after the filter would prove
    // nothing.
    QVERIFY(!form->frmFw->GridView->showsEmptyText());
    form->edName->setText(QStringLiteral("нет такой"));
    form->frmFw->actRefresh->trigger();
    QCOMPARE(form->frmFw->Model->rowCount(), 0);
    QVERIFY(form->frmFw->GridView->showsEmptyText());
    QCOMPARE(form->frmFw->GridView->EmptyText, QStringLiteral("Нет данных"));
    QCoreApplication::processEvents(); // pending layout, before the picture
    QVERIFY(form->grab().save(quill::test::screenshotFolder() + QStringLiteral("/gridframe-empty.png")));
}

void TestGridFrame::footerSummaries_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("count");
    QTest::addColumn<QString>("currency"); // the main window's short text; empty: none set
    QTest::addColumn<double>("before");    // over the three rows of init
    // The fourth row is added in the middle of the test: sums grow by 100.25 and a count over NAME
    // by 1.
    QTest::addColumn<double>("after");     // with a fourth row (SUMM 100.25, no date)
    QTest::addColumn<QString>("text");     // shown before, "%1" the number
    QTest::newRow("sum") << "SUMM" << false << "" << 1264.5 << 1364.75 << "%1 р.";
    // The field in lower case must find the column SUMM, and the short text that was set replaces
    // the default "р.".
    QTest::newRow("sum-currency-text") << "summ" << false << "руб." << 1264.5 << 1364.75 << "%1 руб.";
    QTest::newRow("count") << "NAME" << true << "" << 3.0 << 4.0 << "3";
    // Only "Альфа" has a date and the added row has none, so the count stays 1 both times.
    QTest::newRow("count-without-nulls") << "OPER_DATE" << true << "" << 1.0 << 1.0 << "1";
    // An unknown column is no error: its value is 0 and its text is empty.
    QTest::newRow("no-such-column") << "NOPE" << false << "" << 0.0 << 0.0 << "";
}

// The footer under the grid adds up its column over every row, formats a sum with the short
// currency text and follows a refresh; the summary sits under its column.
void TestGridFrame::footerSummaries()
{
    QFETCH(QString, field);
    QFETCH(bool, count);
    QFETCH(QString, currency);
    QFETCH(double, before);
    QFETCH(double, after);
    QFETCH(QString, text);
    using quill::ui::GridFooter;
    const GridFooter::Kind kind = count ? GridFooter::Kind::Count : GridFooter::Kind::Sum;
    quill::documents::CurrencySource previous;
    if (!currency.isEmpty())
        previous = quill::documents::setCurrencySource(
            [currency] { return quill::documents::CurrencyTexts{currency}; });
    // Runs on leaving the function by whatever way, also after a failed check, so the lambda set
    // above does not stay behind for other tests.
    const auto restore = qScopeGuard([&] { quill::documents::setCurrencySource(previous); });

    TFwFM *form = open();
    form->resize(700, 400);
    GridFooter *footer = form->frmFw->Footer;
    QVERIFY(footer->isHidden());
    footer->addSummary(field, kind);
    // The first summary makes the footer appear, and that holds for "NOPE" too, which has nothing
    // to add up.
    QVERIFY(footer->isVisible());
    QCOMPARE(footer->value(field, kind), before);
    const QString number = count ? QString() : quill::ui::formatCurrency(before);
    // For a sum the number is put into the pattern, so 1264.5 is formatted first and then followed
    // by the currency; a count is compared as it stands, without a currency.
    QCOMPARE(footer->text(field, kind), count ? text : (text.isEmpty() ? text : text.arg(number)));

    // In capitals because one data row gives the field in lower case. "NOPE" has no column, so the
    // check of the label's place is left out for it.
    const int column = form->frmFw->Model->columnOfField(field.toUpper());
    if (column >= 0) {
        QCoreApplication::processEvents(); // pending layout
        // The label is found by its object name, made of the field in capitals and the kind of
        // summary, such as SUMM_SUM or NAME_COUNT.
        auto *label = footer->findChild<QLabel *>(
            field.toUpper() + (count ? QStringLiteral("_COUNT") : QStringLiteral("_SUM")));
        QVERIFY(label && label->isVisible());
        const QHeaderView *header = form->frmFw->GridView->horizontalHeader();
        // The header's position counts from the viewport's left edge and the label's from its own
        // parent, so both are converted to the form's coordinates before they are compared.
        const int columnX = form->frmFw->GridView->viewport()
                                ->mapTo(form, QPoint(header->sectionViewportPosition(column), 0))
                                .x();
        QCOMPARE(label->mapTo(form, QPoint(0, 0)).x(), columnX);
    }

    // Created after addSummary, so that it counts only what the refresh below sets off.
    QSignalSpy recomputed(footer, &GridFooter::recomputed);
    m_db->exec(QStringLiteral("insert into FWROWS (NAME, SUMM) values ('Гамма', 100.25)"));
    form->frmFw->actRefresh->trigger();
    QVERIFY(recomputed.count() > 0);
    QCOMPARE(footer->value(field, kind), after);
    QCoreApplication::processEvents();
    QVERIFY(form->grab().save(quill::test::screenshotFolder() + QStringLiteral("/gridframe-footer-") +
                              QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png")));
}

void TestGridFrame::addCancelledLeavesNoRow()
{
    // Answers the questions in place of the user, in the order queued.
    ScriptedAsker asker;
    asker.queue(false); // "Данные были изменены. Сохранить?" — Cancel
    RecordedMessages messages;
    TFwFM *form = open();
    QString title;
    // Runs while trigger() below is held up in the card's modal loop, so it must be set up
    // beforehand.
    WhenModal typeThenCancel([&](QWidget *w) {
        auto *card = qobject_cast<TDictFM *>(w);
        QVERIFY(card);
        title = card->windowTitle();
        // Typing changes the data, and that is what makes the cancelled card ask before it closes.
        quill::test::typeText(card->findChild<QLineEdit *>(QStringLiteral("NAME_TCX")),
                              QStringLiteral("Черновик"));
        card->ClickCancel();
    });
    form->frmFw->actAdd->trigger();
    QVERIFY(typeThenCancel.ran());
    QCOMPARE(title, QStringLiteral("Новая строка"));
    QCOMPARE(asker.asked(), QStringList{QStringLiteral("Данные были изменены. Сохранить?")});
    QCOMPARE(asker.titles(), QStringList{QStringLiteral("Подтверждение")});
    // Both the table and the grid are back at three rows, so the row made for the card went with
    // it.
    QCOMPARE(m_db->count(QStringLiteral("FWROWS")), 3);
    QCOMPARE(form->frmFw->Model->rowCount(), 3);
    QVERIFY(!form->frmFw->DictFM);
    QCOMPARE(messages.count(), 0);
}

void TestGridFrame::addSavedShowsTheNewRow()
{
    // No answer is queued, since saving with OK is expected to ask nothing; the empty list of
    // questions is checked below.
    ScriptedAsker asker;
    RecordedMessages messages;
    TFwFM *form = open();
    qint32 seen = 0;
    // Proves that NewID is already set when InitValues is called, so a handler can use it to fill
    // in the new row.
    form->frmFw->InitValues = [&](QObject *) { seen = form->frmFw->NewID; };
    WhenModal typeThenOk([&](QWidget *w) {
        auto *card = qobject_cast<TDictFM *>(w);
        quill::test::typeText(card->findChild<QLineEdit *>(QStringLiteral("NAME_TCX")),
                              QStringLiteral("Гамма"));
        card->ClickOK();
    });
    form->frmFw->actAdd->trigger();
    QVERIFY(typeThenOk.ran());
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(asker.asked(), QStringList{});
    QCOMPARE(seen, form->frmFw->NewID);
    // Looked up by NewID and not by name, which shows that the text was saved in the very row
    // created for the card.
    QCOMPARE(m_db->scalar(QStringLiteral("select NAME from FWROWS where ID = %1").arg(form->frmFw->NewID))
                 .toString(),
             QStringLiteral("Гамма"));
    QCOMPARE(column(form->frmFw, "NAME").last(), QStringLiteral("Гамма"));
    // After the refresh the position is on the new row in both the dataset and the grid; it is
    // number 3, behind the rows 0 to 2 of init.
    QCOMPARE(form->frmFw->dataset()->value(u"ID").toInt(), form->frmFw->NewID);
    QCOMPARE(form->frmFw->GridView->currentIndex().row(), 3);
}

// A new blank row the list's filter does not show cannot be edited: no card over another
// row, the blank row goes again.
void TestGridFrame::addRefusesARowTheListDoesNotShow()
{
    RecordedMessages messages;
    TFwFM *form = open();
    form->cbDel->setChecked(true); // only deleted rows: a blank row is not one
    // Set up to cancel a card that should not come, so that a regression fails at the next check
    // and does not hang.
    WhenModal noCard([&](QWidget *w) { static_cast<TfmDialog *>(w)->ClickCancel(); }, 300);
    form->frmFw->actAdd->trigger();
    QVERIFY(!noCard.ran());
    QCOMPARE(messages.count(), 1);
    // The message begins with the heading for deletion, although the command was to add; the check
    // fixes this wording.
    QVERIFY2(messages.texts().first().startsWith(QStringLiteral("Ошибка при удалении.\r\nТекст ошибки:\r\n")),
             qPrintable(messages.texts().first()));
    // The count in the table itself shows that the blank row is gone; the grid alone could not, as
    // its filter hides the row.
    QCOMPARE(m_db->count(QStringLiteral("FWROWS")), 3);
}

void TestGridFrame::deleteRow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("delCaption");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("rowsLeft");
    const QString byDefault = QStringLiteral("Вы уверены, что хотите удалить выбранную строку?");
    QTest::newRow("done") << "Бета" << QString() << true << byDefault << QStringList{} << 2;
    // The blanks around the question are trimmed. In the next case nothing but blanks is given,
    // and the default question is asked.
    QTest::newRow("own-question-trimmed") << "Бета" << QStringLiteral("  Удалить строку?  ") << true
                                          << QStringLiteral("Удалить строку?") << QStringList{} << 2;
    QTest::newRow("blank-question") << "Бета" << QStringLiteral("   ") << true << byDefault << QStringList{}
                                    << 2;
    // A refusal by the user is silent, hence the empty list of messages.
    QTest::newRow("not-confirmed") << "Бета" << QString() << false << byDefault << QStringList{} << 3;
    // Here the user agrees and the database refuses; the user reads the reason and the row stays.
    QTest::newRow("refused") << "занятая" << QString() << true << byDefault
                             << QStringList{QStringLiteral("Строка используется. Удаление запрещено")} << 3;
}

void TestGridFrame::deleteRow()
{
    QFETCH(QString, name);
    QFETCH(QString, delCaption);
    QFETCH(bool, answer);
    QFETCH(int, rowsLeft);
    ScriptedAsker asker;
    asker.queue(answer);
    RecordedMessages messages;
    TFwFM *form = open();
    form->frmFw->DelCaption = delCaption;
    // Makes the row to be deleted the current one, as the delete action works on the dataset's
    // position.
    QVERIFY(form->frmFw->dataset()->locate(u"NAME", name));
    form->frmFw->actDel->trigger();
    // value(0) gives an empty text if nothing was asked, so a missing question fails the
    // comparison instead of reading past the list.
    QTEST(asker.asked().value(0), "question");
    QCOMPARE(asker.titles().value(0), QStringLiteral("Подтверждение"));
    QTEST(messages.texts(), "shown");
    QCOMPARE(m_db->count(QStringLiteral("FWROWS")), rowsLeft);
    QCOMPARE(form->frmFw->Model->rowCount(), rowsLeft);
    // Three rows left means that nothing was deleted, and the name must then still be there; with
    // two it must be gone.
    QCOMPARE(column(form->frmFw, "NAME").contains(name), rowsLeft == 3);
}

void TestGridFrame::editNeedsARow()
{
    RecordedMessages messages;
    TFwFM *form = open();
    form->edName->setText(QStringLiteral("нет такой"));
    form->frmFw->actRefresh->trigger();
    QCOMPARE(form->frmFw->Model->rowCount(), 0);
    // OK and not Cancel: a card opened by mistake could then save something, which the row count
    // below would also show.
    WhenModal noCard([&](QWidget *w) { static_cast<TfmDialog *>(w)->ClickOK(); }, 300);
    form->frmFw->actEdit->trigger();
    QVERIFY(!noCard.ran());
    QCOMPARE(m_db->count(QStringLiteral("FWROWS")), 3);
    // Edit on an empty list does nothing and says nothing; it is not treated as an error.
    QCOMPARE(messages.count(), 0);
}

void TestGridFrame::doubleClick()
{
    RecordedMessages messages;
    TFwFM *form = open();
    TGridFrame *f = form->frmFw;
    QString title;
    // Records the title before closing the card, as that title tells editing from adding.
    WhenModal closeCard([&](QWidget *w) {
        title = w->windowTitle();
        static_cast<TfmDialog *>(w)->ClickCancel();
    });
    f->GridViewDblClick();
    QCOMPARE(messages.texts(), QStringList{});
    QVERIFY(closeCard.ran());
    QCOMPARE(title, QStringLiteral("Редактировать строку"));
    // Without edit the double click chooses.
    int chosen = 0;
    f->setExecuteHandler(f->actDblClick, [&] { ++chosen; });
    // Editing comes first at a double click, and choosing is only reached when the edit action is
    // disabled.
    f->actEdit->setEnabled(false);
    f->GridViewDblClick();
    QCOMPARE(chosen, 1);
    // With both actions off the double click does nothing, so the counter stays at 1.
    f->actDblClick->setEnabled(false);
    f->GridViewDblClick();
    QCOMPARE(chosen, 1);
}

void TestGridFrame::exportWritesTheWholeGrid()
{
    RecordedMessages messages;
    // 300 more rows make the list longer than what is read at the opening; the next check on
    // rowCount() relies on that.
    for (int i = 0; i < 300; ++i)
        m_db->exec(QStringLiteral("insert into FWROWS (NAME, SUMM) values ('Ряд %1', %1)").arg(i));
    quill::test::SettingsFile ini("[FwTestFM.frmFw]\nNAME=Наименование\nSUMM=Сумма\n");
    TFwFM *form = open();
    TGridFrame *f = form->frmFw;
    QVERIFY(f->Model->rowCount() < 303); // the rest still arriving
    f->GridView->setUserColumnVisible(f->Model->columnOfField(u"COMMENT"), false);

    QUrl opened;
    // Stands in for opening the file in another program and keeps its address. Returning true
    // reports success, so no offer to save elsewhere follows.
    const auto previous = TGridFrame::setUrlOpener([&](const QUrl &url) {
        opened = url;
        return true;
    });
    f->miExcelExport->trigger();
    // Put back right after the export and before the checks: the lambda refers to a local, and a
    // failed check would leave the function with it still set.
    TGridFrame::setUrlOpener(previous);
    QCOMPARE(messages.texts(), QStringList{});
    QVERIFY(opened.isLocalFile());
    const QFileInfo file(opened.toLocalFile());
    QVERIFY(file.exists());
    QCOMPARE(file.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QVERIFY2(file.fileName().startsWith(u'~') && file.fileName().endsWith(QStringLiteral(".xlsx")),
             qPrintable(file.fileName()));

    const QJsonObject sheet = QJsonDocument::fromJson(quill::test::readWorkbookJson(file.absoluteFilePath()))
                                  .object()
                                  .value(u"sheets")
                                  .toArray()
                                  .first()
                                  .toObject();
    // The contents are already in memory, so the file is removed before the checks that might end
    // the test.
    QFile::remove(file.absoluteFilePath());
    QCOMPARE(sheet.value(u"name").toString(), QStringLiteral("Тестовый список"));
    // One row of captions and 303 rows of data, which shows that the export fetched the rest of
    // the list first.
    QCOMPARE(sheet.value(u"max_row").toInt(), 304);
    const QJsonObject cells = sheet.value(u"cells").toObject();
    // Takes a cell by its reference, such as "A2"; a cell that is not there gives an undefined
    // value, which turns into an empty text, 0 or false.
    auto value = [&](const QString &ref) { return cells.value(ref).toObject().value(u"value"); };
    // Visible columns, in order, with their captions: no ID, SYS_KEY, COMMENT.
    QStringList header;
    // Letters are made by counting on from "A", which suffices for the six columns here and would
    // end at "Z".
    for (int c = 0; c < sheet.value(u"max_column").toInt(); ++c)
        header.append(value(QString(QChar(u'A' + c)) + u'1').toString());
    QCOMPARE(header, (QStringList{QStringLiteral("Наименование"), QStringLiteral("IDOTYPE"),
                                  QStringLiteral("OPER_DATE"), QStringLiteral("FLAG_BIT"),
                                  QStringLiteral("Сумма"), QStringLiteral("VIS_NOTE")}));
    QVERIFY(cells.value(u"A1").toObject().value(u"bold").toBool());
    QVERIFY(cells.value(u"A2").toObject().value(u"border").toBool());
    QCOMPARE(value(QStringLiteral("A2")).toString(), QStringLiteral("Альфа"));
    // The lookup's text is exported and not the stored number 1.
    QCOMPARE(value(QStringLiteral("B2")).toString(), QStringLiteral("Приход"));
    QCOMPARE(value(QStringLiteral("C2")).toString(), QStringLiteral("2024-03-31 18:05:00"));
    QCOMPARE(cells.value(u"D2").toObject().value(u"type").toString(), QStringLiteral("bool"));
    QCOMPARE(value(QStringLiteral("D2")).toBool(), true);
    // Row 3 is "Бета", which has no flag, and it does not read as true.
    QCOMPARE(value(QStringLiteral("D3")).toBool(), false);
    QCOMPARE(value(QStringLiteral("E2")).toDouble(), 1234.5);
    QCOMPARE(cells.value(u"E2").toObject().value(u"format").toString(), QStringLiteral("#,##0.00"));
    // The added rows start at sheet row 5, after the captions and the three rows of init, so
    // number 299 lands in row 304.
    QCOMPARE(value(QStringLiteral("A304")).toString(), QStringLiteral("Ряд 299"));
    // The column is at least as wide as its caption has characters, here 12.
    QVERIFY(sheet.value(u"widths").toObject().value(u"A").toDouble() >=
            QStringLiteral("Наименование").size());
}

void TestGridFrame::exportNothingOpensOffersSaveAs_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::newRow("saved-elsewhere") << true;
    QTest::newRow("left-in-the-temporary-folder") << false;
}

// No program opens the new file: the user is told its name and may keep a copy elsewhere.
void TestGridFrame::exportNothingOpensOffersSaveAs()
{
    QFETCH(bool, saveAs);
    RecordedMessages messages;
    ScriptedAsker asker;
    asker.queue(saveAs);
    TFwFM *form = open();
    QString exported;
    // Returning false plays the case that nothing could open the file; its path is kept for
    // comparison with the question.
    const auto previousOpener = TGridFrame::setUrlOpener([&](const QUrl &url) {
        exported = url.toLocalFile();
        return false;
    });
    const QString target = quill::test::screenshotFolder() + QStringLiteral("/export-copy.xlsx");
    // A copy left by an earlier run would make the check for the case without saving fail.
    QFile::remove(target);
    int chosen = 0;
    // Replaces the file dialog, which would otherwise wait for a user, and counts how often it was
    // called.
    const auto previousChooser =
        quill::ui::setSavePathChooser([&](QWidget *, const QString &, const QString &) {
            ++chosen;
            return target;
        });
    form->frmFw->miExcelExport->trigger();
    TGridFrame::setUrlOpener(previousOpener);
    quill::ui::setSavePathChooser(previousChooser);
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(asker.asked().size(), 1);
    // The question shows the path with the separators of the platform, so the expected one is
    // converted the same way.
    QVERIFY2(asker.asked().first().contains(QDir::toNativeSeparators(exported)),
             qPrintable(asker.asked().first()));
    QCOMPARE(chosen, saveAs ? 1 : 0);
    QCOMPARE(QFile::exists(target), saveAs);
    // Equal sizes also show that the exported file still exists: it is copied and not moved.
    if (saveAs)
        QCOMPARE(QFileInfo(target).size(), QFileInfo(exported).size());
    QFile::remove(exported);
    QFile::remove(target);
}

// A frame known to the rights list writes nothing on its commands: another workstation that
// holds the frame's entry (an edit of the rights not yet saved) refuses no refresh here.
void TestGridFrame::commandsWriteNothingOnceRegistered()
{
    // Opening the form registers the frame, so from here on its entry exists with the title as its
    // name.
    TFwFM *form = open();
    TGridFrame *f = form->frmFw;
    QTRY_COMPARE(f->Model->rowCount(), 3);
    const QString entry = QStringLiteral("select ACTNAME from ACTIONS where TACTION = '%1'").arg(kKey);
    QCOMPARE(m_db->scalar(entry).toString(), QStringLiteral("Тестовый список"));
    // A connection of its own, with its own transaction, playing the other workstation.
    quill::Database other;
    other.attach(m_db->dm().FullDBFileName);
    // Changes no value, yet Firebird keeps the row locked for other writers until this transaction
    // ends. A write of the entry by the frame would now meet that lock.
    other.statement(QStringLiteral("update ACTIONS set ACTNAME = ACTNAME where TACTION = ?")).execute({kKey});
    // Makes sure the lock is really being held while the keys below are pressed.
    QVERIFY(other.inTransaction());
    RecordedMessages messages;
    f->GridView->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(f->GridView, Qt::Key_F5);
    QTRY_COMPARE(f->Model->rowCount(), 3);
    // Frees the row before the checks and before cleanup takes the database away.
    other.rollback();
    QCOMPARE(messages.texts(), QStringList{});
}

void TestGridFrame::gridKeysRunTheirActions_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("action");
    QTest::newRow("insert-adds") << int(Qt::Key_Insert) << "actAdd";
    QTest::newRow("delete-deletes") << int(Qt::Key_Delete) << "actDel";
    QTest::newRow("enter-edits") << int(Qt::Key_Return) << "actEdit";
    // F2 does the same as Enter here; both go to the edit action and its card.
    QTest::newRow("f2-edits") << int(Qt::Key_F2) << "actEdit";
    QTest::newRow("f5-refreshes") << int(Qt::Key_F5) << "actRefresh";
}

// A key on the grid runs its action (cards closed with Escape, which is "Отмена"; the delete
// question answered Cancel): nothing changes.
void TestGridFrame::gridKeysRunTheirActions()
{
    QFETCH(int, key);
    QFETCH(QString, action);
    RecordedMessages messages;
    ScriptedAsker asker;
    // Used only by the delete case; in the others no question comes up and the answer stays in the
    // queue.
    asker.queue(false);
    TFwFM *form = open();
    TGridFrame *f = form->frmFw;
    QStringList ran;
    // Listens to triggered, so an action counts only if it really ran; a disabled one would leave
    // no trace.
    for (QAction *a : {f->actAdd, f->actEdit, f->actDel, f->actRefresh})
        connect(a, &QAction::triggered, this, [&ran, a] { ran.append(a->objectName()); });
    bool cardClosedByEscape = false;
    WhenModal escape([&](QWidget *w) {
        auto *card = qobject_cast<TDictFM *>(w);
        QVERIFY(card);
        // Sent to the card itself and not to the grid, because the modal card is what takes the
        // keyboard now.
        QTest::keyClick(card, Qt::Key_Escape);
        QCoreApplication::processEvents();
        cardClosedByEscape = !card->isVisible();
    });
    f->GridView->setFocus();
    QTest::keyClick(f->GridView, Qt::Key(key));
    // Its action ran (add and edit refresh afterwards), no other one.
    QVERIFY2(ran.contains(action), qPrintable(ran.join(u',')));
    // Refresh is left out of the list on purpose, since adding and editing run it as well once the
    // card is closed.
    for (const QString &other :
         {QStringLiteral("actAdd"), QStringLiteral("actEdit"), QStringLiteral("actDel")})
        if (other != action)
            QVERIFY2(!ran.contains(other), qPrintable(ran.join(u',')));
    if (action == u"actAdd" || action == u"actEdit")
        QVERIFY(cardClosedByEscape);
    // The same count for every key: the cancelled add leaves no blank row and the declined delete
    // removes none.
    QCOMPARE(m_db->count(QStringLiteral("FWROWS")), 3);
    QCOMPARE(messages.texts(), QStringList{});
}

// Test: the card in add mode without a blank row, its OK button hidden, freed after use.
void TestGridFrame::testOpensAnAddCardWithoutARow()
{
    RecordedMessages messages;
    TFwFM *form = open();
    bool looked = false;
    WhenModal look([&](QWidget *w) {
        auto *card = qobject_cast<TDictFM *>(w);
        // isHidden() tells whether a button was hidden itself, whereas isVisible() would also
        // depend on the windows around it.
        looked = card && card->windowTitle() == QStringLiteral("Новая строка") && !card->EditMode() &&
                 card->AdvGlowButton1->isHidden() && !card->AdvGlowButton2->isHidden();
        card->ClickCancel();
    });
    form->frmFw->Test();
    // Stays false if no card came up at all, so this one check covers both the opening and the
    // card's state.
    QVERIFY(looked);
    QVERIFY(!form->frmFw->DictFM);
    QCOMPARE(m_db->count(QStringLiteral("FWROWS")), 3);
    QCOMPARE(messages.texts(), QStringList{});
}

// The .moc include after this line is needed because a class with Q_OBJECT is defined in a source
// file; without it the class's meta-object code would be missing when linking.
QUILL_TEST_MAIN(TestGridFrame)
#include "tst_gridframe.moc"
