/*
 * Exercises the grid end to end against a database: a Dataset runs a query, GridModel turns its
 * fields into columns and its rows into cells, GridDelegate edits the cells, and GridView hides,
 * sizes and selects them. The model tests attach the dataset, open it and then call createColumns,
 * because field names can be looked up as column numbers after that. Rows beyond the first block
 * arrive through the event loop, so tests of large results wait for fetchFinished. The last test
 * leaves the grid out and binds a lookup combo straight to a field. Lookup words come from the
 * shared list spOTypeOpen, which must be reopened before a change in its table shows.
 */
#include "Dataset.h"
#include "Editors.h"
#include "GridDelegate.h"
#include "GridModel.h"
#include "GridView.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uDataDM.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>

using quill::Dataset;
using quill::ui::ColumnKind;
using quill::ui::GridModel;
using quill::ui::GridView;

// Qt Test calls init and cleanup around each test function and around each row of a _data table,
// so a data-driven test gets a new UiDatabase per row.
class TestGridModel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void passesTheModelTester();
    void bigResultArrivesInSlices();
    void columnsFollowTheProtocol();
    void cellsShowWhatTheKindSays_data();
    void cellsShowWhatTheKindSays();
    void lookupFollowsItsList();
    void delegateEditsThroughTheFactory();
    void viewHidesFitsAndFollowsTheCurrentRow();
    void stretchColumnTakesTheRest_data();
    void stretchColumnTakesTheRest();
    void lookupComboTakesNewText();

private:
    // Must outlive the datasets made from it. They are locals of the test functions, so they are
    // gone before cleanup resets this.
    std::unique_ptr<quill::test::UiDatabase> m_db;
    // The caller owns the result. Declare it before the model that uses it: locals are destroyed
    // in reverse order, so the model goes first. It needs m_db, so it works only between init and
    // cleanup.
    std::unique_ptr<Dataset> dataset(const QString &sql)
    {
        return std::make_unique<Dataset>(m_db->dm().pFIBDatabaseMain, QStringLiteral("test"), sql);
    }
};

void TestGridModel::init()
{
    m_db = std::make_unique<quill::test::UiDatabase>();
}

void TestGridModel::cleanup()
{
    // Windows go before the database, since a leftover window may still hold datasets that use it.
    quill::test::deleteLeftoverWindows();
    m_db.reset();
}

void TestGridModel::passesTheModelTester()
{
    auto ds = dataset(QStringLiteral("select * from SPFWMANY(:N)"));
    GridModel model;
    // Attached while the model is still empty, so it watches the dataset being set, the columns
    // being added and the slices arriving. In QtTest mode a broken model rule fails the running
    // test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDataset(ds.get());
    ds->setParam(QStringLiteral("N"), 700);
    // The argument is the number of rows loaded at once: 50 of the 700 are there on return, and
    // the other 650 come later.
    ds->open(50);
    // createColumns returns how many columns it added: 3 for a new result, 0 when the same fields
    // come back after a reopen.
    QCOMPARE(model.createColumns(), 3);
    QCOMPARE(model.rowCount(), 50);
    // Creating the spy after open loses no signal, because the remaining slices need the event
    // loop, which first runs inside wait.
    QSignalSpy finished(&model, &GridModel::fetchFinished);
    QVERIFY(finished.wait(5000));
    QCOMPARE(model.rowCount(), 700);
    // Reopened with another size; the columns stay, the rows follow.
    ds->setParam(QStringLiteral("N"), 30);
    ds->open(10);
    QCOMPARE(model.createColumns(), 0);
    QCOMPARE(model.columnCount(), 3);
    // The same spy serves again: wait returns on the next emission and does not count the earlier
    // one.
    QVERIFY(finished.wait(5000));
    QCOMPARE(model.rowCount(), 30);
    ds->close();
    QCOMPARE(model.rowCount(), 0);
    // Without a count the whole result is loaded before open returns, so 30 rows are checked with
    // no wait. The parameter N keeps its value across close.
    ds->open();
    QCOMPARE(model.rowCount(), 30);
    // Detaching empties the model even though the dataset itself is still open with 30 rows.
    model.setDataset(nullptr);
    QCOMPARE(model.rowCount(), 0);
}

// 100,000 rows: the first slice at once, the rest in several slices on the timer, with the
// event loop running between them: whatever the machine's speed, an event posted while a
// slice arrives is handled before the next one, so before the fetch finishes.
void TestGridModel::bigResultArrivesInSlices()
{
    auto ds = dataset(QStringLiteral("select * from SPFWMANY(:N)"));
    GridModel model;
    model.setDataset(ds.get());
    // The smallest budget: each slice is one block of rows, far fewer than the result holds.
    model.setSliceBudget(1);
    ds->setParam(QStringLiteral("N"), 100000);
    ds->open(200);
    model.createColumns();
    QCOMPARE(model.rowCount(), 200);
    QVERIFY(model.isFetching());

    // A marker posted from within the first background slice is handled by the event loop
    // while the result is still coming: the slices leave the loop running between them.
    bool posted = false;
    bool handledWhileFetching = false;
    QObject markers; // a marker still queued when the test ends goes with it
    // The 200 rows of open were appended before this connection, so the first signal seen here
    // belongs to a background slice.
    connect(ds.get(), &Dataset::rowsAppended, this, [&] {
        if (posted)
            return;
        posted = true;
        // The call must be queued: a direct one would run inside the slice and prove nothing. If
        // the slices ran back to back without returning to the loop, recordCount would already be
        // 100000 when the marker ran and the flag would stay false.
        QMetaObject::invokeMethod(
            &markers, [&] { handledWhileFetching = model.isFetching() && ds->recordCount() < 100000; },
            Qt::QueuedConnection);
    });

    QSignalSpy finished(&model, &GridModel::fetchFinished);
    // The long limit allows for the many small slices that a budget of 1 produces.
    QVERIFY(finished.wait(120000));
    QCOMPARE(model.rowCount(), 100000);
    // Rows count from 0 and the first column from 1, so row 99999 holds 100000. This shows that
    // the last slice landed at the end and not merely that the count is right.
    QCOMPARE(model.data(model.index(99999, 0)).toString(), QStringLiteral("100000"));
    QVERIFY(posted);
    QVERIFY(handledWhileFetching);
}

void TestGridModel::columnsFollowTheProtocol()
{
    auto ds = dataset(QStringLiteral("select * from SPFWKINDS"));
    GridModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDataset(ds.get());
    ds->open();
    model.createColumns();
    QStringList names, captions;
    QList<ColumnKind> kinds;
    for (int c = 0; c < model.columnCount(); ++c) {
        names.append(model.headerData(c, Qt::Horizontal, quill::ui::FieldNameRole).toString());
        captions.append(model.headerData(c, Qt::Horizontal).toString());
        kinds.append(ColumnKind(model.headerData(c, Qt::Horizontal, quill::ui::KindRole).toInt()));
    }
    // The lookups that do not resolve (no list, no such field, a broken name) get no column.
    QCOMPARE(names,
             (QStringList{QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("DLG_IDCUST"),
                          QStringLiteral("GOOD_LKP_OTYPE_F_OTYPENAME"), QStringLiteral("STATUS_DATE"),
                          QStringLiteral("FLAG_BIT"), QStringLiteral("SUMM"), QStringLiteral("PASSWORD"),
                          QStringLiteral("SYS_IDCUST"), QStringLiteral("VIS_X"), QStringLiteral("COMMENT")}));
    // A caption drops the protocol parts of the name: DLG_IDCUST loses its prefix, and
    // GOOD_LKP_OTYPE_F_OTYPENAME keeps what stands before _LKP_.
    QCOMPARE(captions.at(2), QStringLiteral("IDCUST"));
    QCOMPARE(captions.at(3), QStringLiteral("GOOD"));
    QCOMPARE(kinds,
             (QList<ColumnKind>{ColumnKind::Plain, ColumnKind::Plain, ColumnKind::Picker, ColumnKind::Lookup,
                                ColumnKind::DateTime, ColumnKind::Check, ColumnKind::Currency,
                                ColumnKind::Plain, ColumnKind::Plain, ColumnKind::Plain, ColumnKind::Plain}));
    QCOMPARE(model.headerData(2, Qt::Horizontal, quill::ui::TagRole).toInt(), 1);
    // Columns 0 (ID) and 8 (SYS_IDCUST) exist in the model and are merely marked as not visible;
    // hiding them is left to the view.
    QCOMPARE(model.headerData(0, Qt::Horizontal, quill::ui::ProtocolVisibleRole).toBool(), false);
    QCOMPARE(model.headerData(8, Qt::Horizontal, quill::ui::ProtocolVisibleRole).toBool(), false);
    // setEditable was not called on this model, so even the plain NAME cell lacks the editable
    // flag.
    QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
    // A second pass over the same result adds nothing.
    ds->open();
    QCOMPARE(model.createColumns(), 0);
}

void TestGridModel::cellsShowWhatTheKindSays_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("display");
    // A QVariant rather than an int, so that an invalid value can mean "no check box here", which
    // differs from Unchecked.
    QTest::addColumn<QVariant>("check");
    QTest::addColumn<int>("alignment");
    const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
    const QVariant noCheck;
    QTest::newRow("lookup-text") << 0 << "GOOD_LKP_OTYPE_F_OTYPENAME"
                                 << "Расход" << noCheck << left;
    QTest::newRow("lookup-null") << 1 << "GOOD_LKP_OTYPE_F_OTYPENAME"
                                 << "" << noCheck << left;
    QTest::newRow("date-time") << 0 << "STATUS_DATE"
                               << "31.03.2024 18:05" << noCheck << left;
    QTest::newRow("date-null") << 1 << "STATUS_DATE"
                               << "" << noCheck << left;
    // Thousands are grouped with no-break spaces and the decimal sign is a comma: 1234567.5
    // becomes 1 234 567,50, always with two decimals.
    QTest::newRow("money") << 0 << "SUMM" << QStringLiteral("1\u00A0234\u00A0567,50") << noCheck
                           << int(Qt::AlignRight | Qt::AlignVCenter);
    QTest::newRow("money-negative") << 1 << "SUMM" << QStringLiteral("-0,50") << noCheck
                                    << int(Qt::AlignRight | Qt::AlignVCenter);
    QTest::newRow("bit-one") << 0 << "FLAG_BIT"
                             << "" << QVariant(int(Qt::Checked)) << int(Qt::AlignCenter);
    QTest::newRow("bit-zero") << 1 << "FLAG_BIT"
                              << "" << QVariant(int(Qt::Unchecked)) << int(Qt::AlignCenter);
    // A null bit looks the same as zero: an unticked box, not an empty or half-ticked one.
    QTest::newRow("bit-null") << 2 << "FLAG_BIT"
                              << "" << QVariant(int(Qt::Unchecked)) << int(Qt::AlignCenter);
    // A picker cell shows the stored key itself, here 7, and not a name looked up for it.
    QTest::newRow("picker") << 0 << "DLG_IDCUST"
                            << "7" << noCheck << left;
    QTest::newRow("plain") << 0 << "NAME"
                           << "Первая" << noCheck << left;
}

void TestGridModel::cellsShowWhatTheKindSays()
{
    QFETCH(int, row);
    QFETCH(QString, field);
    auto ds = dataset(QStringLiteral("select * from SPFWKINDS"));
    GridModel model;
    model.setDataset(ds.get());
    ds->open();
    model.createColumns();
    const int column = model.columnOfField(field);
    // A field without a column gives a negative number; stopping here keeps the later checks from
    // running on an invalid index.
    QVERIFY(column >= 0);
    const QModelIndex index = model.index(row, column);
    QTEST(index.data(Qt::DisplayRole).toString(), "display");
    QFETCH(QVariant, check);
    // Validity is compared before the value, because toInt on an invalid variant gives 0, the same
    // number as Qt::Unchecked.
    QCOMPARE(index.data(Qt::CheckStateRole).isValid(), check.isValid());
    if (check.isValid()) {
        QCOMPARE(index.data(Qt::CheckStateRole).toInt(), check.toInt());
        // A check cell has an empty display text, so its state in words comes from a role of its
        // own. A null bit reads "false" here too.
        QCOMPARE(index.data(quill::ui::DisplayTextRole).toString(),
                 check.toInt() == Qt::Checked ? QStringLiteral("true") : QStringLiteral("false"));
    }
    QTEST(index.data(Qt::TextAlignmentRole).toInt(), "alignment");
}

void TestGridModel::lookupFollowsItsList()
{
    auto ds = dataset(QStringLiteral("select * from SPFWKINDS"));
    GridModel model;
    model.setDataset(ds.get());
    ds->open();
    model.createColumns();
    // This index is used again after the list is reloaded, which works because the reload reports
    // changed data and does not reset the model.
    const QModelIndex cell = model.index(0, model.columnOfField(u"GOOD_LKP_OTYPE_F_OTYPENAME"));
    QCOMPARE(cell.data().toString(), QStringLiteral("Расход"));
    // A seeded kind keeps its word; its letter case may be corrected.
    m_db->exec(QStringLiteral("update OTYPE set OTYPENAME = 'РАСХОД' where ID = 2"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The grid's own dataset is not reopened. Its row still holds key 2; the word shown for that
    // key is what changes when the list is loaded again.
    DataDM->dataset(u"spOTypeOpen")->close();
    DataDM->dataset(u"spOTypeOpen")->open();
    QVERIFY(!changed.isEmpty());
    QCOMPARE(cell.data().toString(), QStringLiteral("РАСХОД"));
}

void TestGridModel::delegateEditsThroughTheFactory()
{
    using namespace quill::ui;
    auto ds = dataset(QStringLiteral("select * from SPFWKINDS"));
    GridModel model;
    // Editing is off until asked for; without this the model would offer its cells as read-only.
    model.setEditable(true);
    model.setDataset(ds.get());
    ds->open();
    model.createColumns();
    GridDelegate delegate;
    QWidget parent;
    QStyleOptionViewItem option;

    const QModelIndex lookupCell = model.index(0, model.columnOfField(u"GOOD_LKP_OTYPE_F_OTYPENAME"));
    // The editor has both a Qt parent and this pointer as owner. That works because it is declared
    // after the parent and so destroyed first, which removes it from the parent's children.
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, option, lookupCell));
    auto *combo = qobject_cast<LookupCombo *>(editor.get());
    QVERIFY(combo);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    // A blank entry comes first, then the words in key order 1 to 4, so setKeyValue(4) below picks
    // the last one.
    QCOMPARE(items, (QStringList{QString(), QStringLiteral("Приход"), QStringLiteral("Расход"),
                                 QStringLiteral("Списание"), QStringLiteral("Возврат поставщику")}));
    delegate.setEditorData(combo, lookupCell);
    QCOMPARE(combo->currentText(), QStringLiteral("Расход"));
    combo->setKeyValue(4);
    delegate.setModelData(combo, &model, lookupCell);
    // Writing through the delegate puts the dataset into Edit and does not post the row. It stays
    // in that state for the rest of the test, until cancel.
    QCOMPARE(ds->state(), Dataset::State::Edit);
    QCOMPARE(lookupCell.data().toString(), QStringLiteral("Возврат поставщику"));
    // Letters typed in the closed combo only find the entry (Enter commits it, through the
    // delegate's keys); choosing from the open list is the whole edit: the delegate commits it
    // and closes the editor.
    QSignalSpy committed(&delegate, &QAbstractItemDelegate::commitData);
    QSignalSpy closed(&delegate, &QAbstractItemDelegate::closeEditor);
    QSignalSpy chosen(combo, &LookupCombo::keyEdited);
    quill::test::typeText(combo, QStringLiteral("При"));
    // Three letters give one signal, because the chosen key changes once, from 4 to 1.
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(combo->keyValue(), QVariant(1));
    QCOMPARE(committed.size(), 0);
    QCOMPARE(closed.size(), 0);
    const int entry = combo->findText(QStringLiteral("Списание"));
    combo->setCurrentIndex(entry);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the user, so
    // the test emits it to stand for a click in the open list.
    emit combo->activated(entry);
    QCOMPARE(combo->keyValue(), QVariant(3));
    QCOMPARE(committed.size(), 1);
    QCOMPARE(closed.size(), 1);

    const QModelIndex moneyCell = model.index(0, model.columnOfField(u"SUMM"));
    // reset deletes the previous editor, so combo must not be used from here on. The same happens
    // to money and to each later editor in turn.
    editor.reset(delegate.createEditor(&parent, option, moneyCell));
    auto *money = qobject_cast<CurrencyEdit *>(editor.get());
    QVERIFY(money);
    delegate.setEditorData(money, moneyCell);
    QCOMPARE(money->text(), formatCurrency(1234567.5));
    money->setText(QStringLiteral("12,25"));
    // setText does not emit textEdited, so the signal is sent by hand to make the new text count
    // as typed.
    emit money->textEdited(money->text());
    delegate.setModelData(money, &model, moneyCell);
    QCOMPARE(ds->value(u"SUMM").toDouble(), 12.25);
    // In-place edits keep the input rules: no letters, nothing a FLOAT would change (refused
    // with the column's name, the cell unchanged), no text beyond its column.
    QVERIFY(money->validator());
    {
        quill::test::RecordedMessages messages;
        // Nine significant digits, against the seven named in the message below; 12,25 has four
        // and was accepted.
        money->setText(QStringLiteral("123456789"));
        emit money->textEdited(money->text());
        delegate.setModelData(money, &model, moneyCell);
        QCOMPARE(ds->value(u"SUMM").toDouble(), 12.25);
        QCOMPARE(messages.texts(),
                 QStringList{
                     QStringLiteral("Поле «SUMM»: значение 123\u00A0456\u00A0789,00 не хранится в этом поле "
                                    "точно (не более семи значащих цифр)")});
    }
    const QModelIndex nameCell = model.index(0, model.columnOfField(u"NAME"));
    editor.reset(delegate.createEditor(&parent, option, nameCell));
    // The limit comes from the size of the field, so a longer text is cut off while typing and not
    // refused when written.
    QCOMPARE(qobject_cast<QLineEdit *>(editor.get())->maxLength(), 20);

    const QModelIndex dateCell = model.index(0, model.columnOfField(u"STATUS_DATE"));
    editor.reset(delegate.createEditor(&parent, option, dateCell));
    auto *date = qobject_cast<DateTimeEdit *>(editor.get());
    QVERIFY(date);
    QCOMPARE(date->displayFormat(), QStringLiteral("dd.MM.yyyy HH:mm"));
    delegate.setEditorData(date, dateCell);
    QCOMPARE(date->dateTime(), QDateTime(QDate(2024, 3, 31), QTime(18, 5)));

    // Picker and system columns are not edited in the grid.
    QVERIFY(!delegate.createEditor(&parent, option, model.index(0, model.columnOfField(u"DLG_IDCUST"))));
    QVERIFY(!(model.flags(model.index(0, model.columnOfField(u"DLG_IDCUST"))) & Qt::ItemIsEditable));
    QVERIFY(!(model.flags(model.index(0, model.columnOfField(u"ID"))) & Qt::ItemIsEditable));
    // Drops the edits made above, so the dataset is not destroyed in the middle of one.
    ds->cancel();
}

void TestGridModel::stretchColumnTakesTheRest_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("dragged"); // the user dragged the sum's column first
    // 1200 is above the limit of 1000 used in the check below, so captions must fit as well as
    // cells; at 560 the cells alone must fit.
    QTest::newRow("wide") << 1200 << false;
    QTest::newRow("narrow") << 560 << false;
    QTest::newRow("a column dragged") << 1200 << true;
}

// A line list's name column: the others as wide as their cells (and, with room, their
// captions), the name the rest, whole; a longer name arriving widens it.
void TestGridModel::stretchColumnTakesTheRest()
{
    QFETCH(int, width);
    QFETCH(bool, dragged);
    // NAME is left as a placeholder so the same query can return a longer name later, with the
    // other columns unchanged.
    const QString lines = QStringLiteral(
        "select 1 as ID, '%1' as NAME, 1.5 as OHOURS, 1800.0 as COST, 2700.0 as SUMM0, 'Соколов Д.' as "
        "EMPLNAME "
        "from RDB$DATABASE union all select 2, 'Мойка', 1.0, 500.0, 500.0, null from RDB$DATABASE");
    auto ds = dataset(lines.arg(QStringLiteral("Замена ремня ГРМ")));
    GridModel model;
    model.setDataset(ds.get());
    GridView view;
    view.setGridModel(&model);
    view.setStretchColumn(QStringLiteral("NAME"));
    view.resize(width, 300);
    view.show();
    // Column widths are measured against the viewport, which has its final size only once the
    // window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ds->open();
    model.createColumns();
    QTRY_COMPARE(model.rowCount(), 2);
    const int name = model.columnOfField(u"NAME");
    const int sum = model.columnOfField(u"SUMM0");
    // 40 pixels more than the fitted width, so a column fitted again by mistake cannot pass for
    // one that kept its dragged width.
    const int dragWidth = view.columnWidth(sum) + 40;
    if (dragged) {
        view.horizontalHeader()->resizeSection(sum, dragWidth); // as the user's drag does
        // The extra 100 pixels force a new layout after the drag: the dragged column must keep its
        // width while the name column takes up the difference.
        view.resize(width + 100, 300);
        QTRY_COMPARE(view.viewport()->width(),
                     width + 100 - 2 * view.frameWidth() - view.verticalHeader()->width());
    }
    // Qt's item delegates leave the focus frame margin plus one pixel on both sides of a text, so
    // a whole text needs this much on top of its own width.
    const int margin = 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
    const auto cells = [&](int c) { // the widest cell with the grid's line
        int widest = 0;
        for (int r = 0; r < model.rowCount(); ++r)
            widest = std::max(widest, view.sizeHintForIndex(model.index(r, c)).width());
        // The grid line takes one pixel of the column, so a column exactly as wide as its text
        // would cut the text.
        return widest + (view.showGrid() ? 1 : 0);
    };
    const auto check = [&](const QString &longest) {
        int total = 0;
        for (int c : view.visibleColumns()) {
            total += view.columnWidth(c);
            if (c == name)
                continue;
            if (dragged && c == sum) {
                QCOMPARE(view.columnWidth(c), dragWidth);
                continue;
            }
            const QString field = model.column(c).spec.name;
            QVERIFY2(view.columnWidth(c) >= cells(c), qPrintable(field));
            if (width >= 1000)
                QVERIFY2(view.columnWidth(c) >= view.horizontalHeader()->sectionSizeHint(c),
                         qPrintable(field));
        }
        // The visible columns fill the viewport exactly, leaving neither a gap nor a reason to
        // scroll sideways.
        QCOMPARE(total, view.viewport()->width());
        QVERIFY2(view.columnWidth(name) >= view.fontMetrics().horizontalAdvance(longest) + margin,
                 qPrintable(QStringLiteral("%1 in %2").arg(longest).arg(view.columnWidth(name))));
    };
    check(QStringLiteral("Замена ремня ГРМ"));
    // A failed QCOMPARE inside the lambda returns from the lambda only, so the test function has
    // to stop itself.
    if (QTest::currentTestFailed())
        return;
    // A longer name arrives with a refresh.
    const QString longer = QStringLiteral("Замена ремня ГРМ с роликами и помпой");
    ds->setSelectSql(lines.arg(longer));
    // The new statement takes effect with this open. createColumns is not needed again, because
    // the fields are the same.
    ds->open();
    QTRY_COMPARE(model.rowCount(), 2);
    check(longer);
}

void TestGridModel::viewHidesFitsAndFollowsTheCurrentRow()
{
    auto ds = dataset(QStringLiteral("select * from SPFWKINDS"));
    GridModel model;
    model.setDataset(ds.get());
    GridView view;
    view.setGridModel(&model);
    view.resize(900, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The view is shown before the dataset is opened, so the text for an empty grid must be up; it
    // goes once rows and columns exist.
    QVERIFY(view.showsEmptyText());
    QCOMPARE(view.EmptyText, QStringLiteral("Нет данных"));
    ds->open();
    model.createColumns();
    QVERIFY(!view.showsEmptyText());

    for (const char *hidden : {"ID", "PASSWORD", "SYS_IDCUST"})
        QVERIFY2(view.isColumnHidden(model.columnOfField(QString::fromLatin1(hidden))), hidden);
    auto widths = [&] {
        int sum = 0;
        for (int c : view.visibleColumns())
            sum += view.columnWidth(c);
        return sum;
    };
    QCOMPARE(widths(), view.viewport()->width());
    // In proportion: money 250, check box 80, the rest 150.
    const int money = view.columnWidth(model.columnOfField(u"SUMM"));
    const int name = view.columnWidth(model.columnOfField(u"NAME"));
    const int bit = view.columnWidth(model.columnOfField(u"FLAG_BIT"));
    // The ratio is cross-multiplied to stay in whole numbers, with slack for rounding. With name
    // at 90, money should be 150: at 153 the difference is 450 and passes, at 154 it is 600 and
    // exceeds 500.
    QVERIFY2(std::abs(money * 150 - name * 250) <= 250 * 2,
             qPrintable(QStringLiteral("%1 %2").arg(money).arg(name)));
    QVERIFY2(std::abs(bit * 150 - name * 80) <= 150 * 2,
             qPrintable(QStringLiteral("%1 %2").arg(bit).arg(name)));

    // The header menu lists the columns the user may hide, and hides them.
    std::unique_ptr<QMenu> menu(view.createColumnMenu(nullptr));
    QStringList entries;
    for (QAction *a : menu->actions())
        entries.append(a->text());
    // The entries carry captions, not field names, which is why DLG_IDCUST is looked for as
    // IDCUST.
    QVERIFY(!entries.contains(QStringLiteral("ID")) && !entries.contains(QStringLiteral("SYS_IDCUST")));
    QVERIFY(entries.contains(QStringLiteral("IDCUST")));
    const int nameColumn = model.columnOfField(u"NAME");
    for (QAction *a : menu->actions())
        if (a->data().toInt() == nameColumn)
            a->toggle();
    QVERIFY(view.isColumnHidden(nameColumn));
    // The width freed by the hidden column is shared out among the rest, so the total is
    // unchanged.
    QCOMPARE(widths(), view.viewport()->width());
    // The last visible column stays.
    for (int c = 0; c < model.columnCount(); ++c)
        view.setUserColumnVisible(c, false);
    // The loop asks to hide every column, and the request that would leave none is refused.
    QCOMPARE(view.visibleColumns().size(), 1);
    // NAME was hidden through the menu; it is shown again so the current cell set below lies in a
    // visible column.
    view.setUserColumnVisible(nameColumn, true);

    // Rows: the dataset's current row and the view's are one.
    ds->setCurrentRow(2);
    QCOMPARE(view.currentIndex().row(), 2);
    view.setCurrentIndex(model.index(1, nameColumn));
    QCOMPARE(ds->currentRow(), 1);
    // Dragging one row's height sets every row's.
    view.verticalHeader()->resizeSection(0, 40);
    QCOMPARE(view.rowHeight(2), 40);
}

// A designed card's lookup: a typed text that is not in the list is announced; once the list
// holds it (the card's handler adds it and reopens the list), the combo chooses it and the
// row gets its key.
void TestGridModel::lookupComboTakesNewText()
{
    using namespace quill::ui;
    // Key 1 is the first kind in the list, so the combo starts on its word and both later choices
    // are real changes.
    m_db->exec(QStringLiteral("insert into FWROWS (NAME, IDOTYPE) values ('Строка', 1)"));
    auto ds = dataset(QStringLiteral("select * from SPFWOPEN(null, null, null, 0)"));
    ds->open();
    quill::Dataset *list = DataDM->dataset(u"spOTypeOpen");
    list->open();
    QWidget form;
    // The cast relies on the factory returning a LookupCombo for the LookupNewText kind.
    auto *combo = static_cast<LookupCombo *>(
        createEditor(EditorKind::LookupNewText, list, QStringLiteral("OTYPENAME"), &form));
    // A second field to move to: the combo acts on a typed text when it loses the focus.
    auto *other = new QLineEdit(&form);
    new FieldBinding(combo, ds.get(), QStringLiteral("IDOTYPE_LKP_OTYPE_F_OTYPENAME"));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(combo->currentText(), QStringLiteral("Приход"));

    QStringList announced;
    // The handler runs directly inside the signal, so by the time the emit returns the new kind is
    // stored and the list reloaded, ready for the combo to find it.
    connect(combo, &LookupCombo::NewDisplayText, this, [&](const QString &text) {
        announced.append(text);
        // The first argument is a null int, meaning no key is given; the key assigned to the new
        // kind is read back from OTYPE further down.
        DataDM->ExecProc(QStringLiteral("spOTypeEdit"), {QVariant(QMetaType::fromType<int>()), text});
        list->close();
        list->open();
    });
    combo->setFocus();
    QTRY_VERIFY(combo->hasFocus());
    // The typed text must replace the word already in the field and not be added to it.
    combo->lineEdit()->selectAll();
    quill::test::typeText(combo->lineEdit(), QStringLiteral("Перемещение"));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(announced, QStringList{QStringLiteral("Перемещение")});
    const int id =
        m_db->scalar(QStringLiteral("select ID from OTYPE where OTYPENAME = 'Перемещение'")).toInt();
    // Both ends are compared: the combo's own key and the value its binding wrote into the row.
    QCOMPARE(combo->keyValue().toInt(), id);
    QCOMPARE(ds->value(u"IDOTYPE_LKP_OTYPE_F_OTYPENAME").toInt(), id);
    // A typed text the list knows is chosen without an announcement.
    combo->setFocus();
    QTRY_VERIFY(combo->hasFocus());
    combo->lineEdit()->selectAll();
    quill::test::typeText(combo->lineEdit(), QStringLiteral("Расход"));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    // Still the one announcement from before. The known word goes straight to its key, 2.
    QCOMPARE(announced.size(), 1);
    QCOMPARE(ds->value(u"IDOTYPE_LKP_OTYPE_F_OTYPENAME").toInt(), 2);
    ds->cancel();
}

// Supplies the program's main function. The moc include after it is needed because a class with
// Q_OBJECT is declared in this source file and not in a header.
QUILL_TEST_MAIN(TestGridModel)
#include "tst_gridmodel.moc"
