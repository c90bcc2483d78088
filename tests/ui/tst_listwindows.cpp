#include "Dataset.h"
#include "GridModel.h"
#include "GridView.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uCustDialogFM.h"
#include "uDataDM.h"
#include "uDialogForm.h"
#include "uGridFrame.h"
#include "uMainFM.h"
#include "uMaterialsDialogFM.h"
#include "uRequisitsFM.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <functional>

using quill::test::RecordedMessages;
using quill::test::ScriptedAsker;
using quill::test::UiDatabase;
using quill::test::WhenModal;

namespace {

// A picker a card's button opens: no action of the main window leads to it.
using Opener = std::function<QWidget *()>;

template <class T> Opener picker()
{
    return [] {
        auto *dialog = new T;
        dialog->show();
        return dialog;
    };
}

// The entry of the main window's menus that runs the action, as a person picks it: the action
// itself, or the entry of its own the menu shows for it ("mi" + its name after "act").
QAction *menuEntryFor(TMainFM &w, QAction *action)
{
    const QString own = QStringLiteral("mi") + action->objectName().mid(3);
    for (QAction *menu : w.menuBar()->actions())
        for (QAction *entry : menu->menu()->actions())
            if (entry == action || entry->objectName() == own)
                return entry;
    return nullptr;
}

// What staff read as a caption: a Russian text, not the field's own name.
bool isCaption(const QString &text, const QString &field)
{
    static const QRegularExpression cyrillic(QStringLiteral("[А-Яа-яЁё]"));
    return !text.trimmed().isEmpty() && text != field && text.contains(cyrillic);
}

// Keys and system values: the row's ID, a SYS_ column, a plain key column (IDCUST).
bool isKeyColumn(const QString &field)
{
    static const QRegularExpression key(QStringLiteral("^(ID[A-Z_]*|SYS_.*)$"));
    return key.match(field).hasMatch() && !field.contains(QStringLiteral("_LKP_"));
}

// Every column the frame shows carries a caption from the settings file; no key column is
// shown.
void verifyGrid(TGridFrame *f)
{
    const QString where = f->RightsKey() + QStringLiteral(": ");
    QVERIFY2(f->Model->columnCount() > 0, qPrintable(where + QStringLiteral("no columns")));
    const QList<int> shown = f->GridView->visibleColumns();
    QVERIFY2(!shown.isEmpty(), qPrintable(where + QStringLiteral("nothing shown")));
    for (int c : shown) {
        const QString field = f->Model->column(c).spec.name;
        const QString caption = f->Model->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(isCaption(caption, field), qPrintable(where + field + QStringLiteral(" = ") + caption));
        QVERIFY2(!isKeyColumn(field), qPrintable(where + field + QStringLiteral(" is shown")));
    }
}

// Every label or column box of the card that is shown carries a caption from the settings
// file; at least one of the fields has one.
void verifyCard(QWidget *card, const QStringList &fields)
{
    const QString where = card->objectName() + QStringLiteral(": ");
    int captioned = 0;
    for (const QString &field : fields) {
        QString text;
        if (auto *label = card->findChild<QLabel *>(field + QStringLiteral("_LBL"))) {
            if (label->isHidden())
                continue;
            text = label->text();
        } else if (auto *box = card->findChild<QGroupBox *>(field)) {
            text = box->title();
        } else {
            continue; // a designed card without a box for it
        }
        QVERIFY2(isCaption(text, field), qPrintable(where + field + QStringLiteral(" = ") + text));
        ++captioned;
    }
    QVERIFY2(captioned > 0, qPrintable(where + QStringLiteral("no labels")));
}

QStringList fieldsOf(TGridFrame *f)
{
    QStringList out;
    for (const auto &column : f->Model->columns())
        out.append(column.spec.name);
    return out;
}

QString pictureName(const QString &row)
{
    return quill::test::screenshotFolder() + QStringLiteral("/list-") + QString(row).replace(u' ', u'-') +
           QStringLiteral(".png");
}

} // namespace

Q_DECLARE_METATYPE(Opener)

class TestListWindows : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void captionsAndHiddenColumns_data();
    void captionsAndHiddenColumns();
    void requisitesLabels();
};

namespace {

// The lists of today's windows, their cards' among them, that the walk must reach. A window
// added later needs no entry: it must show at least one list.
QStringList keys(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names)
        out.append(QString::fromLatin1(n));
    return out;
}

const QHash<QString, QStringList> kListsReached{
    {QStringLiteral("actShowDiscount"), keys({"DiscountFM.frmDiscount"})},
    {QStringLiteral("actShowOperationType"), keys({"OperationTypeFM.frmOperationType"})},
    {QStringLiteral("actShowCustomers"),
     keys({"CustFM.frmCust", "CustCardFM.frmOrders", "CustCardFM.frmPayments"})},
    {QStringLiteral("actShowAuto"),
     keys({"AutoFM.frmAuto", "AutoFM.frmMark", "AutoFM.frmModel", "AutoFM.frmAType", "AutoFM.frmAYear"})},
    {QStringLiteral("actShowServices"), keys({"ServicesFM.frmServices"})},
    {QStringLiteral("actShowEmpls"), keys({"EmployeeFM.frmEmployee"})},
    {QStringLiteral("actShowMaterials"), keys({"MaterialsFM.frmMaterials"})},
    {QStringLiteral("actShowPayment"), keys({"PaymentFM.frmPayments"})},
    {QStringLiteral("actShowSalary"), keys({"SalaryFM.frmSalary", "SalaryCardFM.frmEmpl"})},
    {QStringLiteral("actShowStore"), keys({"StoreFM.frmStore", "StoreCardFM.frmMaterials"})},
    {QStringLiteral("actShowUsers"),
     keys({"UsersFM.frmUser", "UsersFM.frmActions", "UsersFM.frmRolesActions", "UsersFM.frmRoles",
           "UsersFM.frmStates", "UsersFM.frmRights", "RolesCardFM.frmRolesAction"})},
    {QStringLiteral("actShowOrder"), keys({"OrderFM.frmOrders", "OrdersCardFM.frmOrdServ",
                                           "OrdersCardFM.frmOrdMat", "OrdersCardFM.frmOrdParts"})},
    {QStringLiteral("actOtchetVipZakaz"), keys({"fmVipZakaz.frmReport"})},
    {QStringLiteral("actOtchetUslug"), keys({"fmOtchetUslug.frmReport"})},
    {QStringLiteral("actOtchetMaterial"), keys({"fmOtchetMaterial.frmReport"})},
};

} // namespace

void TestListWindows::captionsAndHiddenColumns_data()
{
    QTest::addColumn<QString>("action"); // the main window's action that opens the window
    QTest::addColumn<Opener>("open");    // or, for a picker, how it is opened
    QTest::addColumn<QStringList>("frames");
    // Every window a person opens from the main window's menus.
    TMainFM w;
    for (QAction *a : w.windowActions())
        if (menuEntryFor(w, a))
            QTest::newRow(qPrintable(a->objectName()))
                << a->objectName() << Opener() << kListsReached.value(a->objectName());
    QTest::newRow("customer picker") << QString() << picker<TCustDialogFM>()
                                     << keys({"CustDialogFM.frmCust"});
    QTest::newRow("material picker") << QString() << picker<TMaterialsDialogFM>()
                                     << keys({"MaterialsDialogFM.frmMaterials"});
}

// Each window opened through its entry in the main window's menus, on the template database:
// every frame refreshed shows its columns under Russian captions and no key column; the card
// of each frame (edit of the first row, or add where the frame does not edit) shows Russian
// labels, and so do the lists inside the card.
void TestListWindows::captionsAndHiddenColumns()
{
    QFETCH(QString, action);
    QFETCH(Opener, open);
    QFETCH(QStringList, frames);
    UiDatabase db(UiDatabase::Scripts::Carried);
    // A customer with a vehicle, an order and a payment, so that the customer card's
    // histories have a row each; the other lists keep the template's rows.
    db.exec(QStringLiteral("insert into CUST (CUSTNAME, MOBI_PHONE) values ('Иванов Петр', '111-11')"));
    db.exec(QStringLiteral("insert into AUTO (MARK, REG) select min(ID), 'A123BC' from MARK"));
    db.exec(QStringLiteral("insert into ORDERS (NUM, IDCUST, IDAUTO) select 'Z-1', max(C.ID), max(A.ID) "
                           "from CUST C, AUTO A"));
    db.exec(QStringLiteral("insert into PAY (PAYNUM, IDCUST, SUMM) select 'P-1', max(ID), 500 from CUST"));
    ScriptedAsker asker;
    RecordedMessages messages;
    TMainFM w;
    w.resize(1000, 700);
    w.show();
    QPointer<QWidget> form;
    if (action.isEmpty()) {
        form = open();
    } else {
        QAction *a = w.findChild<QAction *>(action);
        QVERIFY(a);
        menuEntryFor(w, a)->trigger();
        form = w.childFor(a);
    }
    QVERIFY(form);
    QStringList found;
    for (TGridFrame *f : form->findChildren<TGridFrame *>()) {
        found.append(f->RightsKey());
        f->actRefresh->trigger();
        verifyGrid(f);
        if (QTest::currentTestFailed())
            break;

        // The card of the first row; a new row's where the list is empty or edits nothing.
        const bool edit = f->actEdit->isEnabled() && f->Model->rowCount() > 0;
        if (!edit && !f->actAdd->isEnabled())
            continue;
        WhenModal card([&](QWidget *w) {
            auto *dialog = qobject_cast<TfmDialog *>(w);
            QVERIFY(dialog);
            [&] {
                verifyCard(w, fieldsOf(f));
                for (TGridFrame *inner : w->findChildren<TGridFrame *>()) {
                    found.append(inner->RightsKey());
                    inner->actRefresh->trigger();
                    verifyGrid(inner);
                }
            }();
            QCoreApplication::processEvents(); // pending layout, before the picture
            w->grab().save(pictureName(f->RightsKey() + QStringLiteral(" card")));
            dialog->ClickCancel(); // also after a failed check: the card must close
        });
        if (edit)
            f->actEdit->trigger();
        else
            f->ToolButton2->click(); // the owner's add where it has one (the material picker)
        QVERIFY2(card.ran(), qPrintable(f->RightsKey()));
        if (QTest::currentTestFailed())
            break;
    }
    QVERIFY2(!found.isEmpty(), "no list shown");
    for (const QString &key : frames)
        QVERIFY2(found.contains(key), qPrintable(key + QStringLiteral(" not found in ") + found.join(u' ')));
    QCOMPARE(messages.texts(), QStringList{});
    QCoreApplication::processEvents();
    form->grab().save(pictureName(QString::fromUtf8(QTest::currentDataTag())));
    delete form;
}

// The shop's requisites, a card without a grid: a Russian label for every column.
void TestListWindows::requisitesLabels()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    quill::Dataset *ds = db.dm().dataset(u"spRequisitsOpen");
    ds->open();
    TRequisitsFM card(ds, QStringLiteral("spCustEdit"));
    card.show();
    QStringList fields;
    for (const quill::Column &f : ds->fields())
        fields.append(f.name);
    verifyCard(&card, fields);
    ds->close();
}

QUILL_TEST_MAIN(TestListWindows)
#include "tst_listwindows.moc"
