/*
 * Shows one vehicle's service history in two linked lists and writes the same history to an RTF
 * file. In the window, opening the order list or moving its cursor leads to showLines, which
 * stores the order's ID in m_linesOf and refreshes the lower list, whose parameter is read from
 * that member. Printing does not use the lists: it takes the vehicle's ID, queries the database
 * again, fills the template and opens the saved file. The free functions at the end need just an
 * ID, so they work without the dialog.
 */
#include "uAutoHistoryFM.h"

#include "AmountInWords.h"
#include "ColumnProtocol.h"
#include "Dataset.h"
#include "GridView.h"
#include "Icons.h"
#include "RtfDocument.h"
#include "SharedData.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"
#include "uOrderDocuments.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A read-only list of the window: refresh only, its own place in the rights list.
TGridFrame *historyFrame(QWidget *parent, const QString &name, const QString &rightsName, QStringView dataset)
{
    // Builds one of the two lists. The rights name doubles as the visible title, so changing the
    // title text changes the entry in the rights list too.
    auto *frame = new TGridFrame(parent);
    frame->setObjectName(name);
    frame->setRightsName(rightsName);
    frame->gbGrid->setTitle(rightsName);
    if (DataDM)
        frame->setDataset(quill::ui::sharedDataset(dataset));
    // Disabling matters beyond hiding, because a disabled QAction ignores trigger() as well.
    for (QAction *a : {frame->actAdd, frame->actEdit, frame->actDel}) {
        a->setEnabled(false);
        a->setVisible(false);
    }
    return frame;
}

QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// The vehicle's row: plate, its normal form, make, model, VIN, year, engine, colour.
QVariantList autoRow(int AutoID)
{
    // The left joins keep the vehicle's row when its make, model or year is not set. A.MODNAME is
    // the model's ID despite its name. Callers read the columns by position, 0 for the plate to 7
    // for the colour, so a new column belongs at the end. For an unknown ID value(0) gives an
    // empty list, which callers test with isEmpty.
    return DataDM->pFIBDatabaseMain
        .query(u"select A.REG, A.REGNORM, K.MARKNAME, M.MODNAME, A.VIN, Y.AYEARNAME, A.DRIVE, A.COLNAME "
               u"from AUTO A left join MARK K on K.ID = A.MARK left join MODEL M on M.ID = A.MODNAME "
               u"left join AYEAR Y on Y.ID = A.AYEAR where A.ID = ?"_s,
               {AutoID})
        .value(0);
}

// Trims the parts and drops blank ones, so no separator is left hanging: "Skoda" and an empty
// model joined by a space give "Skoda".
QString joined(const QStringList &parts, const QString &between)
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.trimmed().isEmpty())
            kept.append(p.trimmed());
    return kept.join(between);
}

// A name that climbs out of the document folder or names another makes no file name.
bool isPlainName(const QString &name)
{
    // The test for ".." is deliberately broad: it also refuses a harmless name such as "a..b", and
    // the caller then falls back to the vehicle's ID.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(u"..") &&
           !name.contains(QChar(0));
}

} // namespace

TAutoHistoryFM::TAutoHistoryFM(int AutoID, QWidget *AMainFormHandle)
    : TfmDialog(AMainFormHandle), m_auto(AutoID)
{
    setObjectName(u"AutoHistoryFM"_s);
    setWindowTitle(u"История обслуживания"_s);
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(4, 4, 4, 4);
    lblAuto = new QLabel(pnlMain);
    lblAuto->setObjectName(u"lblAuto"_s);
    lblAuto->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblAuto);

    Splitter = new QSplitter(Qt::Vertical, pnlMain);
    Splitter->setObjectName(u"Splitter"_s);
    frmOrders = historyFrame(Splitter, u"frmOrders"_s, u"Заказы автомобиля"_s, u"spAutoHistory");
    frmLines = historyFrame(Splitter, u"frmLines"_s, u"Услуги и материалы заказа"_s, u"spAutoHistoryLines");
    Splitter->addWidget(frmOrders);
    Splitter->addWidget(frmLines);
    Splitter->setStretchFactor(0, 3);
    Splitter->setStretchFactor(1, 2);
    layout->addWidget(Splitter, 1);

    // The vehicle never changes during the dialog's life, so its ID is captured once. The lines'
    // callback below reads m_linesOf at each refresh instead, so that member has to be set before
    // the refresh.
    frmOrders->FillParameters = [id = m_auto](quill::Dataset &ds) { ds.setParam(u"IDAUTO"_s, id); };
    frmLines->FillParameters = [this](quill::Dataset &ds) { ds.setParam(u"IDORDER"_s, m_linesOf); };
    // The dataset is null when there is no DataDM. Both signals are needed, because a list that
    // opens empty may have no row change to announce; if both come for one order, showLines
    // ignores the second. Having this as the context ends the connections with the dialog.
    if (quill::Dataset *orders = frmOrders->dataset()) {
        connect(orders, &quill::Dataset::currentRowChanged, this, [this] { showLines(); });
        connect(orders, &quill::Dataset::opened, this, [this] { showLines(); });
    }

    actPrint = new QAction(quill::ui::icon(quill::ui::IconId::Print), u"Печать"_s, this);
    actPrint->setObjectName(u"actPrint"_s);
    actPrint->setToolTip(u"Печать истории обслуживания"_s);
    connect(actPrint, &QAction::triggered, this,
            [this] { quill::errors::guard([this] { actPrintExecute(); }); });
    btnPrint = new FrameButton(frmOrders->sToolBar1);
    btnPrint->setObjectName(u"btnPrint"_s);
    btnPrint->bindAction(actPrint);
    frmOrders->sToolBar1->addWidget(btnPrint);

    // Nothing to accept: the window only closes.
    AdvGlowButton1->hide();
    // Hiding the button does not stop its action, so the action is disabled too.
    actOK->setEnabled(false);
    AdvGlowButton2->setText(u"Закрыть"_s);
    resize(1000, 640);
}

void TAutoHistoryFM::FormShow()
{
    TfmDialog::FormShow();
    if (!DataDM)
        return;
    // A failure to read the title does not stop the lists from being read below.
    quill::errors::guard([this] {
        const QString title = quill::ui::autoTitle(m_auto);
        lblAuto->setText(title);
        setWindowTitle(title.isEmpty() ? u"История обслуживания"_s : u"История обслуживания: "_s + title);
    });
    // No order gives 0 in showLines, so -1 differs from that as well as from a real ID, and the
    // first call always refreshes the lower list. It has to be set before the orders are read,
    // because reading them triggers showLines.
    m_linesOf = -1;
    frmOrders->actRefresh->trigger();
    frmOrders->GridView->setFocus();
}

void TAutoHistoryFM::showLines()
{
    quill::Dataset *orders = frmOrders->dataset();
    // 0 stands for no current order and leads to an empty lower list.
    const int order = orders && orders->isOpen() && !orders->eof() ? orders->value(u"ID").toInt() : 0;
    if (order == m_linesOf)
        return;
    // Stored before the refresh because the FillParameters callback of frmLines reads it. Moving
    // from order 17 to 18 sets 18 here, and the query then asks for the lines of 18.
    m_linesOf = order;
    frmLines->actRefresh->trigger();
}

void TAutoHistoryFM::actPrintExecute()
{
    quill::ui::PrintAutoHistory(m_auto);
}

namespace quill::ui {

QString autoTitle(int AutoID)
{
    const QVariantList a = autoRow(AutoID);
    if (a.isEmpty())
        return {};
    const QString vin = text(a.value(4));
    // The "VIN " prefix is added only to a number that exists; otherwise joined would keep the
    // bare prefix as a part. A vehicle with nothing but a plate gives just the plate.
    return joined({joined({text(a.value(2)), text(a.value(3))}, u" "_s), text(a.value(0)),
                   vin.isEmpty() ? QString() : u"VIN "_s + vin},
                  u", "_s);
}

QString makeAutoHistoryDocument(int AutoID)
{
    using documents::RtfDocument;
    const QVariantList a = autoRow(AutoID);
    if (a.isEmpty())
        throw quill::Error(u"Автомобиль не найден: возможно, его удалили"_s);
    const QString regnorm = text(a.value(1));
    // Without a usable normal form the ID names the file: vehicle 42 gives "history42.rtf".
    // Printing the same vehicle again replaces its earlier file.
    const QString stem = isPlainName(regnorm) ? regnorm : QString::number(AutoID);
    // Folder and name are joined with no separator between them, so UserDocFolder has to end with
    // one.
    const QString output = DataDM->UserDocFolder + u"history"_s + stem + u".rtf"_s;

    const QString templatePath = QDir(orderTemplateFolder()).filePath(u"history.rtf"_s);
    QFile source(templatePath);
    if (!source.open(QIODevice::ReadOnly))
        throw quill::Error(u"Не удалось прочитать шаблон "_s + templatePath);
    RtfDocument doc(source.readAll());

    Database &db = DataDM->pFIBDatabaseMain;
    // The columns are read by position below, so their order here must match the indexes: 0 is the
    // ID, 6 the sum, 7 the customer.
    const QList<QVariantList> orders = db.query(u"select ID, CREATE_DATE, NUM, MILEAGE, STATENAME, CUSTNAME, "
                                                u"SUMORDER, SYS_IDCUST from spAutoHistory(?)"_s,
                                                {AutoID});
    // The owner: the customer of the latest order that has one.
    QString owner, phone;
    // The first order with a customer is the latest one only because spAutoHistory lists the
    // newest first. If no order has a customer, both texts stay empty.
    for (const QVariantList &o : orders)
        if (!o.value(7).isNull()) {
            const QVariantList c =
                db.query(u"select CUSTNAME, MOBI_PHONE from CUST where ID = ?"_s, {o.value(7)}).value(0);
            owner = text(c.value(0));
            phone = text(c.value(1));
            break;
        }

    const documents::CurrencyTexts currency = documents::currencyTexts();
    const auto money = [&](const QVariant &v) { return documents::MoneyText(v.toDouble(), currency.sign); };
    constexpr int kOrdersTable = 2;
    double total = 0;
    for (const QVariantList &o : orders) {
        doc.addRow(kOrdersTable);
        // The new row is the last one and rows count from 1, so the row count is its index.
        int row = doc.rowCount(kOrdersTable);
        const QDateTime created = o.value(1).toDateTime();
        doc.setCell(kOrdersTable, row, 1, created.isValid() ? created.toString(u"dd.MM.yyyy"_s) : QString());
        doc.setCell(kOrdersTable, row, 2, text(o.value(2)));
        doc.setCell(kOrdersTable, row, 3, formatMileage(o.value(3)));
        doc.setCell(kOrdersTable, row, 4, text(o.value(4)));
        doc.setCell(kOrdersTable, row, 8, money(o.value(6)));
        // Only order sums are added, although the lines print theirs in the same column 8. An
        // order of 5000 with lines of 3000 and 2000 adds 5000, not 10000.
        total += o.value(6).toDouble();
        // The lines as the order's documents list them, each with its master.
        const QList<QVariantList> lines =
            db.query(u"select L.SERVNAME, L.OHOURS, L.UNIT, L.SUMM, E.EMPLNAME from spOrdMatServOpen(?) L "
                     u"left join EMPLS E on E.ID = L.IDEMPL_LKP_EMPL_F_EMPLNAME"_s,
                     {o.value(0)});
        // Lines fill columns 5 to 8 of their own rows, and the order's row fills 1 to 4 and 8, so
        // each order reads as a heading above its lines.
        for (const QVariantList &l : lines) {
            doc.addRow(kOrdersTable);
            row = doc.rowCount(kOrdersTable);
            // A line without a quantity counts as one. The unit follows after a no-break space,
            // which keeps it on the same text line as the number.
            QString quantity = formatQuantity(l.value(1).isNull() ? 1.0 : l.value(1).toDouble());
            if (!text(l.value(2)).trimmed().isEmpty())
                quantity += QChar(0x00A0) + text(l.value(2)).trimmed();
            doc.setCell(kOrdersTable, row, 5, text(l.value(0)));
            doc.setCell(kOrdersTable, row, 6, text(l.value(4)));
            doc.setCell(kOrdersTable, row, 7, quantity);
            doc.setCell(kOrdersTable, row, 8, money(l.value(3)));
        }
    }
    doc.replaceAll({
        {u"#data#"_s, QDate::currentDate().toString(u"dd.MM.yyyy"_s)},
        {u"#AvtoMarka#"_s, joined({text(a.value(2)), text(a.value(3))}, u" "_s)},
        {u"#AvtoNomer#"_s, text(a.value(0))},
        {u"#AvtoVIN#"_s, text(a.value(4))},
        {u"#AvtoGod#"_s, text(a.value(5))},
        {u"#AvtoDvig#"_s, text(a.value(6))},
        {u"#AvtoColor#"_s, text(a.value(7))},
        {u"#ClientName#"_s, owner},
        {u"#ClientTel#"_s, phone},
        {u"#colZ#"_s, QString::number(orders.size())},
        {u"#itog#"_s, money(total)},
    });

    QDir().mkpath(DataDM->UserDocFolder);
    // QSaveFile writes to a temporary file and replaces the target in commit, so a failed write
    // leaves the earlier document as it was.
    QSaveFile target(output);
    const QByteArray bytes = doc.toRtf();
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit())
        throw quill::Error(u"Не удалось сохранить файл %1: %2"_s.arg(output, target.errorString()));
    return output;
}

void PrintAutoHistory(int AutoID)
{
    QString file;
    // On failure there is no file to open, so the function stops here.
    if (!errors::guard([&] { file = makeAutoHistoryDocument(AutoID); }))
        return;
    openDocument(file);
}

} // namespace quill::ui
