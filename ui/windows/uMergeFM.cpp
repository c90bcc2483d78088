/*
 * Joins two customer or vehicle records chosen in a dialog, leaving the joining itself to a stored
 * procedure. The two combos hold the pair, set by hand, from keepId or by takeDuplicate;
 * fillCompare then reads both records and decides whether the merge button is enabled. Merge
 * checks the pair and the right, asks, calls the procedure while a session variable holds the
 * role, then reloads the lists and raises the count. addMergeCommand opens the dialog on a grid
 * frame's current row and refreshes the frame when that count is above zero.
 */
#include "uMergeFM.h"

#include "Dataset.h"
#include "Editors.h"
#include "Questions.h"
#include "Rights.h"
#include "SharedData.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// One row of the side-by-side view: its caption and the expression over the record (C for a
// customer, A for a vehicle).
struct CompareRow
{
    const char *caption;
    const char *expression;
};

// Each expression becomes one column of a single select in fillCompare, and captions pair with
// values by position: these ten rows give ten columns. An expression must yield one value per
// customer, hence the counts as subqueries, each with its own alias beside C.
const CompareRow kCustomerRows[] = {
    {"Клиент", "C.CUSTNAME"},
    {"Мобильный телефон", "C.MOBI_PHONE"},
    {"Телефон", "C.HOME_PHONE"},
    {"Адрес", "C.ADDRESS"},
    {"E-mail", "C.EMAILS"},
    {"ИНН", "C.INN"},
    {"Примечание", "C.COMMENT"},
    {"Заказов", "(select count(*) from ORDERS O where O.IDCUST = C.ID)"},
    {"Платежей", "(select count(*) from PAY P where P.IDCUST = C.ID)"},
    {"Автомобилей", "(select count(*) from AUTO V where V.IDOWNER = C.ID)"},
};

// MARK, MODNAME, AYEAR and IDOWNER hold keys into other tables, so subqueries fetch the names. A
// key without a match gives null, which is shown as an empty cell.
const CompareRow kVehicleRows[] = {
    {"Госномер", "A.REG"},
    {"Марка", "(select MARKNAME from MARK K where K.ID = A.MARK)"},
    {"Модель", "(select MODNAME from MODEL M where M.ID = A.MODNAME)"},
    {"VIN-номер", "A.VIN"},
    {"Год выпуска", "(select AYEARNAME from AYEAR Y where Y.ID = A.AYEAR)"},
    {"Владелец", "(select CUSTNAME from CUST C where C.ID = A.IDOWNER)"},
    {"Двигатель", "A.DRIVE"},
    {"Цвет", "A.COLNAME"},
    {"Заказов", "(select count(*) from ORDERS O where O.IDAUTO = A.ID)"},
};

// Sets a variable of the Firebird session, which code running in the database can read. It
// outlives the transaction, so Merge has to clear it; a null role removes it. rdb$database has
// exactly one row, so the function runs once.
void setContext(const QVariant &role)
{
    DataDM->pFIBDatabaseMain.query(
        QStringLiteral("select rdb$set_context('USER_SESSION', 'QUILL_ROLE', ?) from rdb$database"), {role});
}

} // namespace

const QString TMergeFM::RightsKey = QStringLiteral("MergeFM.Merge");

bool TMergeFM::mayMerge()
{
    // Rights are ordered values: Change and whatever ranks above it pass.
    return quill::ui::rights::placeRight(RightsKey, QStringLiteral("Объединение записей")) >=
           quill::ui::rights::Change;
}

TMergeFM::TMergeFM(Kind kind, const QVariant &keepId, QWidget *parent) : QDialog(parent), m_kind(kind)
{
    const bool customers = kind == Kind::Customers;
    setObjectName(QStringLiteral("MergeFM"));
    setWindowTitle(customers ? QStringLiteral("Объединение клиентов")
                             : QStringLiteral("Объединение автомобилей"));
    auto *layout = new QVBoxLayout(this);

    auto *pair = new QGroupBox(QStringLiteral("Записи"), this);
    auto *form = new QFormLayout(pair);
    // Both choices are built alike over the same source, so a record can be picked on either side.
    // Without a data module they stay without a lookup, and the dialog still opens.
    for (auto [combo, name] : {std::pair{&lcbKeep, "lcbKeep"}, std::pair{&lcbDrop, "lcbDrop"}}) {
        *combo = new quill::ui::LookupCombo(pair);
        (*combo)->setObjectName(QString::fromLatin1(name));
        if (DataDM)
            (*combo)->setLookup(quill::ui::lookupSource(customers ? QStringLiteral("dsCustOpen")
                                                                  : QStringLiteral("dsAutoOpen")),
                                customers ? QStringLiteral("CUSTNAME") : QStringLiteral("FULLNAME"));
        // Covers a choice made by the user; code that calls setKeyValue runs fillCompare itself
        // afterwards.
        connect(*combo, &quill::ui::LookupCombo::keyEdited, this, [this] { fillCompare(); });
    }
    form->addRow(QStringLiteral("Оставить"), lcbKeep);
    form->addRow(QStringLiteral("Дубликат (будет удалён)"), lcbDrop);
    layout->addWidget(pair);

    twCompare = new QTableWidget(this);
    twCompare->setObjectName(QStringLiteral("twCompare"));
    twCompare->setColumnCount(2);
    twCompare->setHorizontalHeaderLabels({QStringLiteral("Оставить"), QStringLiteral("Дубликат")});
    twCompare->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    twCompare->setEditTriggers(QAbstractItemView::NoEditTriggers);
    twCompare->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(twCompare, 1);

    auto *known = new QGroupBox(QStringLiteral("Возможные дубликаты"), this);
    auto *knownLayout = new QVBoxLayout(known);
    twDuplicates = new QTableWidget(known);
    twDuplicates->setObjectName(QStringLiteral("twDuplicates"));
    twDuplicates->setColumnCount(3);
    twDuplicates->setHorizontalHeaderLabels(
        {QStringLiteral("Оставить"), QStringLiteral("Дубликат"), QStringLiteral("Причина")});
    twDuplicates->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    twDuplicates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    twDuplicates->setSelectionBehavior(QAbstractItemView::SelectRows);
    twDuplicates->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table's key presses reach eventFilter before the table handles them.
    twDuplicates->installEventFilter(this);
    connect(twDuplicates, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { takeDuplicate(row); });
    knownLayout->addWidget(twDuplicates);
    layout->addWidget(known, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnMerge = new QPushButton(QStringLiteral("Объединить"), this);
    btnMerge->setObjectName(QStringLiteral("btnMerge"));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter pressed elsewhere
    // in the dialog could start a merge.
    btnMerge->setAutoDefault(false);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    buttons->addWidget(btnMerge);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    connect(btnMerge, &QPushButton::clicked, this, [this] { Merge(); });
    // Closing gives Accepted whether or not anything was merged; a caller has to look at
    // mergedCount().
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    // The kept record is set before the comparison is filled. fillCompare also needs btnMerge to
    // exist, and it leaves the button disabled here because no duplicate is chosen yet.
    lcbKeep->setKeyValue(keepId);
    loadDuplicates();
    fillCompare();
    resize(820, 600);
}

bool TMergeFM::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == twDuplicates && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && twDuplicates->currentRow() >= 0) {
            takeDuplicate(twDuplicates->currentRow());
            // Consumes the key, so that neither the table nor the dialog acts on the same Enter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TMergeFM::takeDuplicate(int row)
{
    if (row < 0 || row >= twDuplicates->rowCount())
        return;
    // The keys come from the user data that loadDuplicates stored in columns 0 and 1; the visible
    // text is not used. Whatever was chosen in the two combos before is replaced.
    lcbKeep->setKeyValue(twDuplicates->item(row, 0)->data(Qt::UserRole));
    lcbDrop->setKeyValue(twDuplicates->item(row, 1)->data(Qt::UserRole));
    fillCompare();
}

QString TMergeFM::describe(const QVariant &id) const
{
    if (!DataDM || id.isNull())
        return QString();
    // Gives the name with the ID, so that two records of the same name can be told apart: name
    // "Иванов" with ID 7 becomes "Иванов (код 7)". In SQL, joining a null makes the whole text
    // null, hence the coalesce: a customer without a name still gives " (код 7)". A vehicle falls
    // back from FULLNAME to REG.
    const QString sql =
        m_kind == Kind::Customers
            ? QStringLiteral("select coalesce(CUSTNAME, '') || ' (код ' || ID || ')' from CUST where ID = ?")
            : QStringLiteral("select coalesce(FULLNAME, REG, '') || ' (код ' || ID || ')' from AUTO "
                             "where ID = ?");
    return DataDM->pFIBDatabaseMain.query(sql, {id}).value(0).value(0).toString();
}

void TMergeFM::fillCompare()
{
    const bool customers = m_kind == Kind::Customers;
    QStringList captions;
    QStringList expressions;
    const auto add = [&](const auto &rows) {
        for (const CompareRow &r : rows) {
            captions.append(QString::fromUtf8(r.caption));
            expressions.append(QString::fromUtf8(r.expression));
        }
    };
    if (customers)
        add(kCustomerRows);
    else
        add(kVehicleRows);
    twCompare->setRowCount(int(captions.size()));
    twCompare->setVerticalHeaderLabels(captions);
    int column = 0;
    for (const quill::ui::LookupCombo *combo : {lcbKeep, lcbDrop}) {
        // Starts as one empty value per caption, so a side with no choice, or one whose query
        // fails, shows blank cells instead of the values of an earlier choice.
        QVariantList values(captions.size());
        if (DataDM && !combo->keyValue().isNull())
            quill::errors::guard([&] {
                // One query reads the whole record: for a vehicle the nine expressions are joined
                // into one select from AUTO A, and value(0) takes its first row. If the record no
                // longer exists the list comes back empty, and values.value(row) below then yields
                // an empty text for each cell.
                values = DataDM->pFIBDatabaseMain
                             .query(QStringLiteral("select %1 from %2 where ID = ?")
                                        .arg(expressions.join(u", "),
                                             customers ? QStringLiteral("CUST C") : QStringLiteral("AUTO A")),
                                    {combo->keyValue()})
                             .value(0);
            });
        for (int row = 0; row < captions.size(); ++row) {
            auto *item = new QTableWidgetItem(values.value(row).toString());
            // The table owns its items and deletes the one that is replaced, so refilling leaks
            // nothing.
            twCompare->setItem(row, column, item);
        }
        ++column;
    }
    // Enabled while both sides have a key, even if reading the records failed.
    btnMerge->setEnabled(!lcbKeep->keyValue().isNull() && !lcbDrop->keyValue().isNull());
}

void TMergeFM::loadDuplicates()
{
    // Emptied first, so that without a data module or after a failed query no outdated pairs
    // remain to be taken.
    twDuplicates->setRowCount(0);
    if (!DataDM)
        return;
    quill::errors::guard([&] {
        const auto rows = DataDM->pFIBDatabaseMain.query(
            m_kind == Kind::Customers
                ? QStringLiteral(
                      "select KEEP_ID, KEEP_TEXT, DROP_ID, DROP_TEXT, REASON from spCustDuplicates")
                : QStringLiteral(
                      "select KEEP_ID, KEEP_TEXT, DROP_ID, DROP_TEXT, REASON from spAutoDuplicates"));
        twDuplicates->setRowCount(int(rows.size()));
        for (int i = 0; i < rows.size(); ++i) {
            const QVariantList &r = rows[i];
            auto *keep = new QTableWidgetItem(r.value(1).toString());
            // The query's columns are 0 KEEP_ID, 1 KEEP_TEXT, 2 DROP_ID, 3 DROP_TEXT, 4 REASON.
            // The texts fill the cells, and the IDs go into the user data that takeDuplicate
            // reads, so both select lists must keep this order.
            keep->setData(Qt::UserRole, r.value(0));
            auto *drop = new QTableWidgetItem(r.value(3).toString());
            drop->setData(Qt::UserRole, r.value(2));
            twDuplicates->setItem(i, 0, keep);
            twDuplicates->setItem(i, 1, drop);
            twDuplicates->setItem(i, 2, new QTableWidgetItem(r.value(4).toString()));
        }
    });
}

bool TMergeFM::Merge()
{
    const QVariant keep = lcbKeep->keyValue();
    const QVariant drop = lcbDrop->keyValue();
    // Checked here as well as through the disabled button, since Merge is public and can be called
    // directly.
    if (keep.isNull() || drop.isNull()) {
        quill::errors::showError(QStringLiteral("Выберите запись, которая остаётся, и её дубликат"));
        return false;
    }
    if (!mayMerge()) {
        quill::errors::showError(
            QStringLiteral("Нет права объединять записи: нужно право «Изменение» на «Объединение записей»"));
        return false;
    }
    const bool customers = m_kind == Kind::Customers;
    // %1 is the record to be deleted, %2 what moves and %3 the record that stays. All three go
    // into one arg() call, which substitutes them together, so a name that itself contains "%2" is
    // left as it is.
    const QString question = QStringLiteral("Объединить: «%1» будет удалён, %2 перейдут к «%3». Продолжить?")
                                 .arg(describe(drop),
                                      customers ? QStringLiteral("его заказы, платежи и автомобили")
                                                : QStringLiteral("его заказы"),
                                      describe(keep));
    if (!quill::ui::askOkCancel(this, QStringLiteral("Подтверждение"), question))
        return false;
    // The role is set just before the procedure and cleared on both ways out, so it does not
    // linger in the session for later statements. The rethrow lets guard see the failure, and
    // stored is then false.
    const bool stored = quill::errors::guard([&] {
        setContext(CurrentRoleID);
        try {
            DataDM->pFIBDatabaseMain.executeProcedure(
                customers ? QStringLiteral("spCustMerge") : QStringLiteral("spAutoMerge"), {keep, drop});
        } catch (...) {
            setContext(QVariant());
            throw;
        }
        setContext(QVariant());
    });
    // After a failure the pair stays chosen and the count unchanged, so the user can try again or
    // close.
    if (!stored)
        return false;
    ++m_merged;
    // The lists the two choices offer no longer hold the duplicate.
    if (quill::Dataset *list = lcbKeep->lookupDataset())
        quill::errors::guard([&] { list->refresh(); });
    // The deleted record must not stay chosen. The kept one is set again after the refresh, so
    // that the next duplicate can be merged into it straight away.
    lcbDrop->setKeyValue(QVariant());
    lcbKeep->setKeyValue(keep);
    loadDuplicates();
    fillCompare();
    return true;
}

QAction *addMergeCommand(TGridFrame *frame, TMergeFM::Kind kind)
{
    auto *action = new QAction(QStringLiteral("Объединить…"), frame);
    action->setObjectName(QStringLiteral("actMerge"));
    frame->pmMain->addAction(action);
    // Runs once now and again at each change of user. Using the action as the connection's context
    // ends the connection when the action is destroyed.
    const auto follow = [action] { action->setEnabled(DataDM && TMergeFM::mayMerge()); };
    follow();
    QObject::connect(&quill::ui::rights::announcer(), &quill::ui::rights::Announcer::userChanged, action,
                     follow);
    QObject::connect(action, &QAction::triggered, frame, [frame, kind] {
        // Asks for the right again at the moment of use, because the enabled state dates from the
        // last change of user.
        if (!TMergeFM::mayMerge()) {
            quill::errors::showError(QStringLiteral(
                "Нет права объединять записи: нужно право «Изменение» на «Объединение записей»"));
            return;
        }
        quill::Dataset *list = frame->dataset();
        // A closed or empty list gives a null key, and the dialog then opens with nothing chosen
        // to keep.
        const QVariant current = list && list->isOpen() && !list->eof() ? list->value(u"ID") : QVariant();
        TMergeFM dialog(kind, current, frame->window());
        dialog.exec();
        if (dialog.mergedCount() > 0)
            frame->actRefresh->trigger();
    });
    return action;
}
