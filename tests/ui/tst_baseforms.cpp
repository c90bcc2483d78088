/*
 * Tests the base windows: the looks of a plain list and dialog, how Execute ends, what a closing
 * child tells its host, the delayed filter refresh, a picker over a live list, and the filter
 * helpers. init gives a test function its own database, and cleanup deletes leftover windows
 * before dropping it, because their datasets work on it. Execute blocks while a dialog is open, so
 * the checks on an open dialog run in a WhenModal callback created beforehand, and the test then
 * verifies that it ran. The counter fills and a spy on the dataset's opened signal tell how many
 * queries a change costs.
 */
#include "Dataset.h"
#include "Editors.h"
#include "FilterParams.h"
#include "FwForms.h"
#include "GridModel.h"
#include "GridView.h"
#include "PickerDialog.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uDataDM.h"
#include "uDialogForm.h"

#include <QAction>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// Lets filterTable_data put a Pass in a test column, whose type QtTest must find among the
// registered meta types.
Q_DECLARE_METATYPE(quill::ui::filter::Pass)

using quill::test::RecordedMessages;
using quill::test::UiDatabase;
using quill::test::WhenModal;

namespace {

// The main window's side of the child-window protocol.
class FakeHost : public TChildHost
{
public:
    void AddChild(TfmBase *child) override
    {
        added.append(child);
        // Showing the child is the host's part: closeTellsTheMainWindow expects the window
        // visible, with its rows read, as soon as Create returns.
        child->showMaximized();
    }
    void WMDestroyChild(TfmBase *child) override
    {
        // Called while the child is still whole.
        destroyed.append(child->objectName());
        menu.removeAll(child);
    }
    QList<TfmBase *> added;
    // The test adds the window here itself; WMDestroyChild must take it out again.
    QList<TfmBase *> menu;
    // Names rather than pointers, because a closed window is freed and only its name can still be
    // compared.
    QStringList destroyed;
};

// A picker over the test family, as the customer and material pickers are built.
class TFwPickerFM : public PickerDialog
{
public:
    TFwPickerFM()
    {
        setObjectName(QStringLiteral("FwPickerFM"));
        // The period and the deleted flag are fixed in the statement, which leaves F_NAME as the
        // one parameter to fill.
        spFwOpen = std::make_unique<quill::Dataset>(
            DataDM->pFIBDatabaseMain, QStringLiteral("pick"),
            QStringLiteral("select * from SPFWOPEN(:F_NAME, null, null, 0)"));
        auto *layout = new QVBoxLayout(pnlMain);
        edName = new QLineEdit(pnlMain);
        layout->addWidget(edName);
        frmFw = new TGridFrame(pnlMain);
        frmFw->setObjectName(QStringLiteral("frmFw"));
        frmFw->setDataset(spFwOpen.get());
        // Must be off for the double click in picker() to choose the row.
        frmFw->actEdit->setEnabled(false);
        frmFw->actAdd->setEnabled(false);
        frmFw->actDel->setEnabled(false);
        frmFw->FillParameters = [this](quill::Dataset &ds) {
            quill::ui::filter::SetContains(ds, QStringLiteral("F_NAME"), edName);
        };
        layout->addWidget(frmFw);
        SetPickerFrame(frmFw);
        // A change of the name has the list read again after the filter delay, and OK then follows
        // whether any row is left.
        connect(edName, &QLineEdit::textChanged, this, &PickerDialog::FilterChange);
    }
    // Members are destroyed before the base class deletes its child widgets, so without this the
    // frame would outlive spFwOpen, the dataset it shows.
    ~TFwPickerFM() override { delete frmFw; }
    std::unique_ptr<quill::Dataset> spFwOpen;
    QLineEdit *edName;
    TGridFrame *frmFw;
};

} // namespace

class TestBaseForms : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void baseComponents();
    void execute_data();
    void execute();
    void closeTellsTheMainWindow();
    void dialogTallerThanTheScreenFitsIntoIt();
    void filterTimerFiresOncePerBurst();
    void journalPeriodOnShowQueriesOnce();
    void picker();
    void filterValues();
    void filterTable_data();
    void filterTable();

private:
    // Made anew for each test function, so rows inserted by one are not counted by the next.
    std::unique_ptr<UiDatabase> m_db;
};

void TestBaseForms::init()
{
    // This also sets DataDM, from which the windows and datasets below take their database.
    m_db = std::make_unique<UiDatabase>();
}

void TestBaseForms::cleanup()
{
    quill::test::deleteLeftoverWindows();
    m_db.reset();
}

void TestBaseForms::baseComponents()
{
    // Built without a host and never shown, so the values checked are those a derived window
    // starts from.
    TfmBase list;
    QCOMPARE(list.windowTitle(), QStringLiteral("fmBase"));
    QCOMPARE(list.size(), QSize(704, 523));
    QCOMPARE(list.pnlMain->objectName(), QStringLiteral("pnlMain"));
    QCOMPARE(list.pnlMain->palette().color(QPalette::Window), QColor(253, 255, 202));
    QCOMPARE(list.tmrFilter->interval(), 100);
    QVERIFY(!list.tmrFilter->isActive());

    TfmDialog dialog;
    QCOMPARE(dialog.size(), QSize(522, 518));
    QCOMPARE(dialog.actOK->text(), QStringLiteral("Принять"));
    QCOMPARE(dialog.actCancel->text(), QStringLiteral("Отмена"));
    QCOMPARE(dialog.AdvGlowButton1->text(), QStringLiteral("Принять"));
    QCOMPARE(dialog.AdvGlowButton2->text(), QStringLiteral("Отмена"));
    QCOMPARE(dialog.AdvGlowButton1->size(), QSize(115, 35));
    QVERIFY(dialog.AdvGlowButton1->isDefault());
    QVERIFY(!dialog.AdvGlowButton1->icon().isNull() && !dialog.AdvGlowButton2->icon().isNull());
    QCOMPARE(dialog.Panel1->height(), 54);
    QCOMPARE(dialog.tmrFilter->interval(), 100);
    QVERIFY(!dialog.tmrFilter->isActive());
    // A disabled action disables its button.
    dialog.actOK->setEnabled(false);
    QVERIFY(!dialog.AdvGlowButton1->isEnabled());
}

void TestBaseForms::execute_data()
{
    // A word that execute() turns into one way of ending the dialog; result is what Execute must
    // then return.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("result");
    QTest::newRow("ok-button") << "ok" << true;
    QTest::newRow("enter") << "enter" << true;
    QTest::newRow("cancel-button") << "cancel" << false;
    QTest::newRow("escape") << "escape" << false;
    QTest::newRow("close-box") << "close" << false;
    // The first OK is refused by FormCloseQuery and the second goes through, so the dialog still
    // ends as accepted.
    QTest::newRow("refused-then-ok") << "refused" << true;
}

void TestBaseForms::execute()
{
    QFETCH(QString, how);
    struct Dialog : TfmDialog
    {
        // Closings still to be refused. Each refusal takes one off, so with 1 the second attempt
        // succeeds.
        int refusals = 0;
        // Counted apart from the result, because an OK whose closing is refused has still run its
        // action.
        int okRuns = 0;
        void FormCloseQuery(bool &canClose) override
        {
            if (refusals > 0) {
                --refusals;
                canClose = false;
            }
        }
    } dialog;
    connect(dialog.actOK, &QAction::triggered, &dialog, [&] { ++dialog.okRuns; });
    if (how == u"refused")
        dialog.refusals = 1;
    // Has to exist before Execute, which does not return until the dialog is closed; the lambda
    // runs from the dialog's own event loop.
    WhenModal act([&](QWidget *w) {
        QCOMPARE(w, &dialog);
        if (how == u"ok" || how == u"refused")
            dialog.ClickOK();
        else if (how == u"enter")
            QTest::keyClick(&dialog, Qt::Key_Return);
        else if (how == u"cancel")
            dialog.ClickCancel();
        else if (how == u"escape")
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        // The second click comes 50 ms later, once the refused closing is over. By then the dialog
        // must still be open with its result back at mrNone, or the modal loop would have taken
        // the refused OK for an answer.
        if (how == u"refused")
            QTimer::singleShot(50, &dialog, [&] {
                QVERIFY(dialog.isVisible());
                QCOMPARE(dialog.ModalResult(), int(TfmDialog::mrNone));
                dialog.ClickOK();
            });
    });
    QTEST(dialog.Execute(), "result");
    QVERIFY(act.ran());
    // Two clicks make two runs for "refused", a button or Enter makes one, and cancel, Escape and
    // the close box must leave the action alone.
    QCOMPARE(dialog.okRuns, how == u"refused" ? 2 : (how == u"ok" || how == u"enter") ? 1 : 0);
}

void TestBaseForms::closeTellsTheMainWindow()
{
    m_db->exec(QStringLiteral("insert into FWROWS (NAME) values ('Первая')"));
    FakeHost host;
    // A QPointer becomes null when its window is deleted, which tells a freed window from one that
    // is merely hidden.
    QPointer<TFwFM> first = TfmBase::Create<TFwFM>(&host);
    host.menu.append(first);
    QCOMPARE(host.added, QList<TfmBase *>{first.data()});
    QVERIFY(first->isVisible());
    QCOMPARE(first->MainFormHandle, &host);
    QCOMPARE(first->frmFw->Model->rowCount(), 1);
    QVERIFY(first->close());
    // The host has been told by the time close() returns, although the window itself may still
    // exist.
    QCOMPARE(host.destroyed, QStringList{QStringLiteral("FwTestFM")});
    QVERIFY(host.menu.isEmpty());
    // Polled, because a deferred deletion takes effect only when the event loop runs.
    QTRY_VERIFY(first.isNull()); // freed, not hidden

    m_db->exec(QStringLiteral("insert into FWROWS (NAME) values ('Вторая')"));
    QPointer<TFwFM> second = TfmBase::Create<TFwFM>(&host);
    // Both rows are there, so the second window has run its own query after the insert.
    QCOMPARE(second->frmFw->Model->rowCount(), 2);
    delete second;
}

// A card taller than the work area (a small screen) keeps its title and its buttons on the
// screen: its form scrolls, the button bar stays below it.
void TestBaseForms::dialogTallerThanTheScreenFitsIntoIt()
{
    TfmDialog dialog;
    auto *tall = new QWidget(dialog.pnlMain);
    const QRect area = dialog.screen()->availableGeometry();
    // Higher than the work area by itself: with 800 pixels available the widget asks for 1200, so
    // the dialog cannot fit without scrolling.
    tall->setMinimumSize(200, area.height() + 400);
    auto *layout = new QVBoxLayout(dialog.pnlMain);
    layout->addWidget(tall);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // frameGeometry includes the title bar and the borders. The window system may settle them
    // after the window is exposed, hence the retries.
    QTRY_VERIFY(area.contains(dialog.frameGeometry()));
    QVERIFY(dialog.findChild<QScrollArea *>());
    // The button's position is relative to its parent widget, so it is mapped to the dialog before
    // it is compared with the dialog's rectangle.
    const QRect ok(dialog.AdvGlowButton1->mapTo(&dialog, QPoint(0, 0)), dialog.AdvGlowButton1->size());
    QVERIFY(dialog.rect().contains(ok));
    QVERIFY(dialog.AdvGlowButton1->isVisible());

    // A dialog that fits is left as it is, without a scroll area.
    TfmDialog small;
    // Taken before the show, which is where a dialog that is too tall gets fitted to the screen.
    const QSize before = small.size();
    small.show();
    QVERIFY(QTest::qWaitForWindowExposed(&small));
    QCOMPARE(small.size(), before);
    QVERIFY(!small.findChild<QScrollArea *>());
}

void TestBaseForms::filterTimerFiresOncePerBurst()
{
    QPointer<TFwFM> form = TfmBase::Create<TFwFM>(nullptr);
    QCOMPARE(form->fills, 1); // the show's refresh
    QCOMPARE(form->tmrFilter->interval(), 100);
    QVERIFY(!form->tmrFilter->isActive());
    // opened tells of queries that really ran, fills of parameters being filled; one refresh must
    // add one to both.
    QSignalSpy queries(form->spFwOpen.get(), &quill::Dataset::opened);
    // A burst of three changes: the first starts the timer, the others leave it running as it
    // is (the same timer, not restarted), and no query runs before it fires.
    form->edName->setText(QStringLiteral("а"));
    QVERIFY(form->tmrFilter->isActive());
    const int timerId = form->tmrFilter->timerId();
    for (const char *text : {"ал", "аль"}) {
        form->edName->setText(QString::fromUtf8(text));
        QVERIFY(form->tmrFilter->isActive());
        // If each change restarted the timer, typing with pauses under 100 ms would put the
        // refresh off until the typing stopped.
        QCOMPARE(form->tmrFilter->timerId(), timerId);
    }
    // No event loop has run since the first change, so the timer had no chance to fire: a query
    // counted here would come from the change itself.
    QCOMPARE(queries.count(), 0);
    // One query when it fires, with the last text; the timer is off again, so nothing follows.
    QVERIFY(queries.wait(5000));
    QCOMPARE(queries.count(), 1);
    QVERIFY(!form->tmrFilter->isActive());
    QCOMPARE(form->spFwOpen->param(QStringLiteral("F_NAME")).toString(), QStringLiteral("%аль%"));
    QCOMPARE(form->fills, 2);
    // A change after that refresh starts a new wait.
    form->edName->clear();
    QVERIFY(form->tmrFilter->isActive());
    QVERIFY(queries.wait(5000));
    QCOMPARE(queries.count(), 2);
    QVERIFY(!form->tmrFilter->isActive());
    QCOMPARE(form->fills, 3);
    delete form;
}

void TestBaseForms::journalPeriodOnShowQueriesOnce()
{
    // Three rows around the 30 days that the window sets by default: one 10 days old is inside,
    // one 40 days old is outside, and one without a date passes as well.
    m_db->exec(QStringLiteral(
        "insert into FWROWS (NAME, OPER_DATE) values ('Недавняя', cast('NOW' as timestamp) - 10)"));
    m_db->exec(QStringLiteral(
        "insert into FWROWS (NAME, OPER_DATE) values ('Давняя', cast('NOW' as timestamp) - 40)"));
    m_db->exec(QStringLiteral("insert into FWROWS (NAME) values ('Без даты')"));
    const QDateTime before = QDateTime::currentDateTime();
    QPointer<TFwFM> form = TfmBase::Create<TFwFM>(nullptr, true);
    QCOMPARE(form->fills, 1);
    // The window reads the clock a little after before was taken, so a few seconds of difference
    // are allowed.
    QVERIFY(std::abs(form->deUp->dateTime().secsTo(before.addDays(-30))) < 5);
    QVERIFY(std::abs(form->deTo->dateTime().secsTo(before)) < 5);
    QStringList names;
    const int c = form->frmFw->Model->columnOfField(u"NAME");
    for (int r = 0; r < form->frmFw->Model->rowCount(); ++r)
        names.append(form->frmFw->Model->index(r, c).data().toString());
    QCOMPARE(names, (QStringList{QStringLiteral("Недавняя"), QStringLiteral("Без даты")}));
    QCOMPARE(form->fills, 1);
    QVERIFY(!form->tmrFilter->isActive()); // setting the period started no timer
    // The editors are attached again: a change re-queries.
    form->deUp->setDateTime(before.addDays(-60));
    // The start is now 60 days back, so the row from 40 days ago joins the other two. The refresh
    // comes from the filter timer, hence the wait.
    QTRY_COMPARE(form->fills, 2);
    QCOMPARE(form->frmFw->Model->rowCount(), 3);
    delete form;
}

void TestBaseForms::picker()
{
    // Collects the messages shown during the test, so that the end can verify there were none.
    RecordedMessages messages;
    {
        // Over an empty list OK stays disabled.
        TFwPickerFM empty;
        WhenModal look([&](QWidget *) {
            QVERIFY(!empty.actOK->isEnabled());
            QVERIFY(!empty.AdvGlowButton1->isEnabled());
            // Must have no effect while the action is disabled. Had it accepted the dialog,
            // Execute would return true and the check below would fail.
            empty.ClickOK();
            empty.ClickCancel();
        });
        QVERIFY(!empty.Execute());
        QVERIFY(look.ran());
    }
    m_db->exec(QStringLiteral("insert into FWROWS (NAME) values ('Альфа')"));
    m_db->exec(QStringLiteral("insert into FWROWS (NAME) values ('Бета')"));
    // Read back from the table, since the database assigns the ID.
    const int beta = m_db->scalar(QStringLiteral("select ID from FWROWS where NAME = 'Бета'")).toInt();
    TFwPickerFM picker;
    bool filteredEmpty = false;
    WhenModal choose([&](QWidget *) {
        QVERIFY(picker.actOK->isEnabled());
        // A filter that empties the list disables OK; clearing it enables OK again.
        picker.edName->setText(QStringLiteral("нет такой"));
        QTRY_COMPARE(picker.frmFw->Model->rowCount(), 0);
        // Noted here and checked after Execute. It starts as false, so a callback that stopped
        // before this point fails the test too.
        filteredEmpty = !picker.actOK->isEnabled();
        // Found in "Бета" but not in "Альфа", so exactly one row remains, at index 0.
        picker.edName->setText(QStringLiteral("ет"));
        QTRY_COMPARE(picker.frmFw->Model->rowCount(), 1);
        QVERIFY(picker.actOK->isEnabled());
        // The edit action is disabled: a double click on the row chooses it.
        const QModelIndex cell = picker.frmFw->Model->index(0, picker.frmFw->Model->columnOfField(u"NAME"));
        // Emitting the signal does not move the current cell as a real double click would, so the
        // row is made current first.
        picker.frmFw->GridView->setCurrentIndex(cell);
        emit picker.frmFw->GridView->doubleClicked(cell);
    });
    QVERIFY(picker.Execute());
    QVERIFY(choose.ran());
    QVERIFY(filteredEmpty);
    // The chosen row's key must be in ID once Execute has returned true.
    QCOMPARE(picker.ID, beta);
    QCOMPARE(messages.texts(), QStringList{});
}

void TestBaseForms::filterValues()
{
    using namespace quill::ui;
    quill::Dataset ds(DataDM->pFIBDatabaseMain, QStringLiteral("filters"),
                      QStringLiteral("select * from SPFWOPEN(:F_NAME, :F_DATE_UP, :F_DATE_TO, :F_DEL)"));
    QLineEdit text;
    text.setText(QStringLiteral("аб"));
    filter::SetContains(ds, QStringLiteral("F_NAME"), &text);
    QCOMPARE(ds.param(QStringLiteral("F_NAME")), QVariant(QStringLiteral("%аб%")));
    filter::SetStartsWith(ds, QStringLiteral("F_NAME"), &text);
    QCOMPARE(ds.param(QStringLiteral("F_NAME")), QVariant(QStringLiteral("аб%")));
    text.clear();
    filter::SetContains(ds, QStringLiteral("F_NAME"), &text);
    QCOMPARE(ds.param(QStringLiteral("F_NAME")), QVariant(QStringLiteral("%%"))); // never NULL

    quill::Dataset *types = DataDM->dataset(u"spOTypeOpen");
    types->open();
    LookupCombo combo;
    combo.setLookup(types, QStringLiteral("OTYPENAME"));
    combo.setKeyValue(2);
    // F_DEL merely serves as an integer parameter here; the chosen type means nothing to it.
    filter::SetLookup(ds, QStringLiteral("F_DEL"), &combo);
    QCOMPARE(ds.param(QStringLiteral("F_DEL")).toInt(), 2);
    combo.setKeyValue(QVariant());
    filter::SetLookup(ds, QStringLiteral("F_DEL"), &combo);
    // A lookup without a key passes NULL, whereas an empty text passes "%%".
    QVERIFY(ds.param(QStringLiteral("F_DEL")).isNull());

    QCheckBox deleted;
    deleted.setChecked(true);
    filter::SetCheck(ds, QStringLiteral("F_DEL"), &deleted);
    QCOMPARE(ds.param(QStringLiteral("F_DEL")), QVariant(1));
    deleted.setChecked(false);
    filter::SetCheck(ds, QStringLiteral("F_DEL"), &deleted);
    QCOMPARE(ds.param(QStringLiteral("F_DEL")), QVariant(0));

    QDateTimeEdit date(QDateTime(QDate(2024, 3, 31), QTime(18, 5)));
    filter::SetDate(ds, QStringLiteral("F_DATE_TO"), &date);
    // The time of day is dropped: 31 March 18:05 goes in as 31 March 00:00.
    QCOMPARE(ds.param(QStringLiteral("F_DATE_TO")).toDateTime(), QDateTime(QDate(2024, 3, 31), QTime(0, 0)));

    // A parameter the dataset lacks is no error and changes nothing.
    filter::SetContains(ds, QStringLiteral("F_NOPE"), &text);
    filter::SetCheck(ds, QStringLiteral("F_NOPE"), &deleted);
    QCOMPARE(ds.param(QStringLiteral("F_NAME")), QVariant(QStringLiteral("%%")));
    // The period's last day is included: a row at 18:00 on the day of F_DATE_TO passes.
    m_db->exec(
        QStringLiteral("insert into FWROWS (NAME, OPER_DATE) values ('Вечер', '2024-03-31 18:00:00')"));
    ds.open();
    // The parameters are now F_NAME "%%", F_DEL 0, no F_DATE_UP, and F_DATE_TO at midnight of 31
    // March. The row from 18:00 that day is later than the value passed and still comes back, so
    // the procedure takes the end date as a whole day.
    QCOMPARE(ds.recordCount(), 1);
}

void TestBaseForms::filterTable_data()
{
    using quill::ui::filter::Pass;
    QTest::addColumn<Pass>("pass");
    QTest::addColumn<QString>("param");
    QTest::addColumn<QString>("input"); // typed text, ISO date-time, lookup key ("" = none), "1"/"0"
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("contains") << Pass::Contains << "F_NAME"
                              << "аб" << QVariant(QStringLiteral("%аб%"));
    QTest::newRow("contains-empty") << Pass::Contains << "F_NAME"
                                    << "" << QVariant(QStringLiteral("%%"));
    QTest::newRow("starts-with") << Pass::StartsWith << "F_NAME"
                                 << "аб" << QVariant(QStringLiteral("аб%"));
    QTest::newRow("date-part") << Pass::Date << "F_DATE_TO"
                               << "2024-03-31T18:05:00"
                               << QVariant(QDateTime(QDate(2024, 3, 31), QTime(0, 0)));
    QTest::newRow("lookup-key") << Pass::LookupKey << "F_DEL"
                                << "2" << QVariant(2);
    // A null of type int, not an invalid variant: no entry chosen means NULL for the query.
    QTest::newRow("lookup-none") << Pass::LookupKey << "F_DEL"
                                 << "" << QVariant(QMetaType::fromType<int>());
    QTest::newRow("check-on") << Pass::Check << "F_DEL"
                              << "1" << QVariant(1);
    QTest::newRow("check-off") << Pass::Check << "F_DEL"
                               << "0" << QVariant(0);
}

// One row of the table both connects its editor's change to the window's filter change and
// fills its parameter the way its pass says; a parameter the dataset lacks stays untouched.
void TestBaseForms::filterTable()
{
    using namespace quill::ui;
    QFETCH(filter::Pass, pass);
    QFETCH(QString, param);
    QFETCH(QString, input);
    QFETCH(QVariant, expected);

    quill::Dataset *types = DataDM->dataset(u"spOTypeOpen");
    types->open();
    QWidget parent;
    QWidget *editor = nullptr;
    std::function<void()> change; // the user's change of the editor to input
    switch (pass) {
    case filter::Pass::Contains:
    case filter::Pass::StartsWith: {
        // Begins with another text, because setText emits no textChanged when the text stays the
        // same; the row with empty input would otherwise change nothing.
        auto *e = new QLineEdit(QStringLiteral("прежний"), &parent);
        change = [e, input] { e->setText(input); };
        editor = e;
        break;
    }
    case filter::Pass::Date: {
        auto *e = new QDateTimeEdit(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), &parent);
        change = [e, input] { e->setDateTime(QDateTime::fromString(input, Qt::ISODate)); };
        editor = e;
        break;
    }
    case filter::Pass::LookupKey: {
        auto *e = new LookupCombo(&parent);
        e->setLookup(types, QStringLiteral("OTYPENAME"));
        // Begins away from the choice to come, with key 0 for input "2" and key 1 for no input, so
        // the expected value can only come from the change.
        e->setKeyValue(input.isEmpty() ? 1 : 0);
        change = [e, input] {
            // Entry 0 is the one without a key, and choosing it must give NULL. Other entries are
            // found by the key they carry.
            const int index = input.isEmpty() ? 0 : e->findData(input.toInt());
            QVERIFY(index >= 0);
            e->setCurrentIndex(index);
            emit e->activated(index);
        };
        editor = e;
        break;
    }
    case filter::Pass::Check: {
        auto *e = new QCheckBox(&parent);
        // Begins in the opposite state, so that setChecked really toggles the box and a signal is
        // sent.
        e->setChecked(input != QLatin1String("1"));
        change = [e, input] { e->setChecked(input == QLatin1String("1")); };
        editor = e;
        break;
    }
    }

    quill::Dataset ds(DataDM->pFIBDatabaseMain, QStringLiteral("filters"),
                      QStringLiteral("select * from SPFWOPEN(:F_NAME, :F_DATE_UP, :F_DATE_TO, :F_DEL)"));
    // F_DATE_UP belongs to no row of the table, so a fill that cleared parameters it does not own
    // would lose this value.
    const QVariant kept(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    ds.setParam(QStringLiteral("F_DATE_UP"), kept);
    // The second row ties the same editor to a parameter that the query lacks: the fill must pass
    // over it and still serve the first row.
    const filter::Table table{{editor, param, pass}, {editor, QStringLiteral("F_NOPE"), pass}};
    int changes = 0;
    // Declared after the counter and the editor's parent, so it is destroyed before them and cuts
    // the connections while both still exist.
    QObject context;
    table.connectChanges(&context, [&] { ++changes; });
    change();
    QVERIFY(changes > 0);
    table.fill(ds);
    QCOMPARE(ds.param(param), expected);
    // Compared separately, because a null int and a 0 can count as equal when two QVariants are
    // compared.
    QCOMPARE(ds.param(param).isNull(), expected.isNull());
    QCOMPARE(ds.param(QStringLiteral("F_DATE_UP")), kept);
    QVERIFY(!ds.hasParam(QStringLiteral("F_NOPE")));
}

QUILL_TEST_MAIN(TestBaseForms)
#include "tst_baseforms.moc"
