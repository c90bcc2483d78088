/*
 * Implements one read-only report window that a ReportSpec configures, and three concrete reports
 * that differ only in the spec they pass. The constructor builds the filter row and the grid;
 * FormShow sets the period, fills the status choices and calls refresh, which opens the report's
 * dataset and, once, arranges the grid's columns. The export walks the same column list, writes a
 * workbook and tries to open it. The order in FormShow matters, because refresh reads its
 * arguments from the filter controls.
 */
#include "uReportFM.h"

#include "DbError.h"
#include "FormLook.h"
#include "GridFooter.h"
#include "GridModel.h"
#include "GridView.h"
#include "Icons.h"
#include "ModelExport.h"
#include "SharedData.h"
#include "Workbook.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quill::ui {

namespace {

// Serves as the lead line of each export failure; exportErrorText adds the cause where one is
// known.
const QString kExportError = QStringLiteral("Ошибка создания отчёта!");

// The group gets its layout here because addDate and addChoice add their widgets through
// box->layout() and would dereference null without it.
QGroupBox *addGroup(QWidget *parent, QHBoxLayout *row, const char *name, const QString &title)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    new QHBoxLayout(box);
    row->addWidget(box);
    return box;
}

QDateEdit *addDate(QGroupBox *box, const char *name, const QString &label)
{
    auto *text = new QLabel(label, box);
    auto *edit = new QDateEdit(box);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    // The width is measured in the editor's own font, from an eleven-character sample plus 36
    // pixels, so a larger font widens the field instead of cutting the date.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 36);
    edit->setDisplayFormat(QString::fromUtf16(quill::kDateFormat));
    text->setBuddy(edit);
    box->layout()->addWidget(text);
    box->layout()->addWidget(edit);
    return edit;
}

QComboBox *addChoice(QGroupBox *box, const char *name)
{
    auto *combo = new QComboBox(box);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setMinimumContentsLength(18);
    // The size follows the minimum length of 18 characters and not the entries, so a long status
    // loaded later cannot stretch the filter row.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->layout()->addWidget(combo);
    return combo;
}

QToolButton *addButton(QWidget *parent, QHBoxLayout *row, const char *name, IconId icon, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(quill::ui::icon(icon));
    button->setIconSize(QSize(28, 28));
    button->setFixedSize(44, 44);
    button->setToolTip(hint);
    // The button shows only an icon, so the hint doubles as the name a screen reader announces.
    button->setAccessibleName(hint);
    row->addWidget(button, 0, Qt::AlignBottom);
    return button;
}

// "Все" (0), then one entry per row of the list: its ID and its text field.
void fillChoices(QComboBox *combo, const QString &list, const QString &textField)
{
    combo->clear();
    // The first item added to an empty combo becomes the current one, so a refill resets the
    // choice to 0. refresh passes that number as the status, and it is the only choice offered
    // when there is no data module.
    combo->addItem(QStringLiteral("Все"), 0);
    quill::Dataset *ds = DataDM ? quill::ui::sharedDataset(list) : nullptr;
    if (!ds)
        return;
    ds->close(); // what the list holds now
    ds->open();
    const int id = ds->fieldIndex(u"ID");
    const int text = ds->fieldIndex(textField);
    for (int row = 0; row < ds->recordCount(); ++row)
        combo->addItem(ds->value(row, text).toString(), ds->value(row, id));
}

// The export's failure under its lead line, the cause below it.
QString exportErrorText()
{
    // Rethrows the exception being handled in order to sort it by type, so this may run only
    // inside a catch handler; with no exception active, a bare throw ends the program. The
    // handlers are tried from the top, which gives a database error its own wording before the
    // general ones are considered.
    try {
        throw;
    } catch (const quill::DbError &e) {
        return quill::errors::userText(e, kExportError);
    } catch (const quill::Error &e) {
        return kExportError + QStringLiteral("\r\n") + e.message();
    } catch (const std::exception &e) {
        return kExportError + QStringLiteral("\r\n") + QString::fromLocal8Bit(e.what());
    } catch (...) {
        return kExportError;
    }
}

} // namespace

// The spec is moved into m_spec first; everything below must read m_spec, as the parameter is left
// moved-from.
ReportWindow::ReportWindow(TChildHost *AMainFormHandle, ReportSpec spec)
    : TfmBase(AMainFormHandle), m_spec(std::move(spec))
{
    setObjectName(m_spec.formName);
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(4, 4, 4, 4);

    auto *top = new QWidget(pnlMain);
    top->setObjectName(QStringLiteral("pnlTop"));
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    gbPeriod = addGroup(top, row, "gbPeriod", QStringLiteral("Период"));
    edDateStart = addDate(gbPeriod, "edDateStart", QStringLiteral("C:"));
    edDateEnd = addDate(gbPeriod, "edDateEnd", QStringLiteral("ПО:"));
    gbStatus = addGroup(top, row, "gbStatus", QStringLiteral("Статус"));
    lcbStatus = addChoice(gbStatus, "lcbStatus");
    gbPayStatus = addGroup(top, row, "gbPayStatus", QStringLiteral("Статус оплаты"));
    lcbPayStatus = addChoice(gbPayStatus, "lcbPayStatus");
    // Created only for reports that offer it, which is why refresh tests the pointer before asking
    // whether it is checked.
    if (m_spec.offersDeleted) {
        cbDeleted = new QCheckBox(QStringLiteral("С удалёнными"), top);
        cbDeleted->setObjectName(QStringLiteral("cbDeleted"));
        row->addWidget(cbDeleted, 0, Qt::AlignBottom);
    }
    cxButton1 = addButton(top, row, "cxButton1", IconId::Refresh, QStringLiteral("Обновить"));
    cxButton2 = addButton(top, row, "cxButton2", IconId::Export, QStringLiteral("Экспорт в Excel"));
    row->addStretch(1);
    layout->addWidget(top);
    connect(cxButton1, &QToolButton::clicked, this, &ReportWindow::cxButton1Click);
    connect(cxButton2, &QToolButton::clicked, this, &ReportWindow::cxButton2Click);

    // Read-only: the frame's own commands are switched off and out of sight.
    frmReport = new TGridFrame(pnlMain);
    frmReport->setObjectName(QStringLiteral("frmReport"));
    frmReport->setRightsName(m_spec.title);
    frmReport->sToolBar1->hide();
    for (QAction *a : {frmReport->actRefresh, frmReport->actAdd, frmReport->actEdit, frmReport->actDel}) {
        a->setEnabled(false);
        a->setVisible(false);
    }
    // The grid is bound once, by the same report key that refresh later passes to OpenReport, so
    // reopening needs no new binding.
    if (DataDM)
        frmReport->setDataset(&DataDM->reportDataset(m_spec.report));
    // This switch concerns the grid's footer only: exportReport uses m_spec.summed whether or not
    // the footer shows totals.
    if (m_spec.footerSums)
        for (const QString &field : std::as_const(m_spec.summed))
            frmReport->Footer->addSummary(field);
    else
        frmReport->Footer->show(); // the footer row stays, without totals
    layout->addWidget(frmReport, 1);
}

// Built from the title and the two dates, so the same report over the same period gets the same
// path each time. Without a data module the folder is the system's temporary one.
QString ReportWindow::exportPath() const
{
    const QString folder = DataDM ? DataDM->UserDocFolder : QDir::tempPath();
    const QString format = QString::fromUtf16(quill::kDateFormat);
    // The name is the fixed title and two dates of digits and dots: it cannot leave the folder.
    return QDir(folder).filePath(m_spec.title + u' ' + edDateStart->date().toString(format) + u'-' +
                                 edDateEnd->date().toString(format) + QStringLiteral(".xlsx"));
}

void ReportWindow::FormShow()
{
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    edDateStart->setDate(first);
    // The last day of the month is found from the next month's first day: for 14 February 2024,
    // first is 1 February, a month later is 1 March, and one day back is 29 February. This holds
    // for months of any length and across the year's end.
    edDateEnd->setDate(first.addMonths(1).addDays(-1));
    // Both choices are filled before refresh, which reads their current data; an empty combo would
    // give it an invalid value.
    fillChoices(lcbPayStatus, QStringLiteral("spPayStateOpen"), QStringLiteral("STATUS"));
    fillChoices(lcbStatus, QStringLiteral("spOStateOpen"), QStringLiteral("STATENAME"));
    refresh();
}

void ReportWindow::cxButton1Click()
{
    quill::errors::guard([this] { refresh(); });
}

void ReportWindow::refresh()
{
    if (!DataDM)
        return;
    // The first rows at once, the rest in the background (the grid's model fetches them).
    DataDM->OpenReport(m_spec.report, lcbStatus->currentData().toInt(), lcbPayStatus->currentData().toInt(),
                       edDateStart->date(), edDateEnd->date(), TGridFrame::kFirstRows,
                       cbDeleted && cbDeleted->isChecked());
    // Columns are created after each opening, but arranged only until that has succeeded once, so
    // a later refresh does not impose the spec's order and widths again on columns the user has
    // changed.
    frmReport->Model->createColumns();
    if (!m_arranged)
        arrangeColumns();
}

void ReportWindow::arrangeColumns()
{
    GridModel *model = frmReport->Model;
    GridView *view = frmReport->GridView;
    // Returns before m_arranged is set, so a dataset that has no columns yet gets another attempt
    // at the next refresh.
    if (model->columnCount() == 0)
        return;
    m_arranged = true;
    // Runs parallel to m_spec.columns: a field the model lacks stays in as a negative number, so
    // index i still finds the right width below.
    QList<int> shown;
    for (const ReportSpec::Column &c : std::as_const(m_spec.columns))
        shown.append(model->columnOfField(c.field));
    for (int c = 0; c < model->columnCount(); ++c)
        view->setColumnHidden(c, !shown.contains(c));
    QHeaderView *header = view->horizontalHeader();
    // moveSection takes visual positions, hence the conversion from the model's column, repeated
    // on each pass because earlier moves shift the rest. With shown = {4, 1} over five columns,
    // the first pass gives 4,0,1,2,3; column 1 is now at position 2 and moves to 1, giving
    // 4,1,0,2,3. Going from left to right keeps the places already settled.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i] < 0)
            continue;
        header->moveSection(header->visualIndex(shown[i]), int(i));
        header->resizeSection(shown[i], m_spec.columns[i].width);
    }
    frmReport->ReadColumnCaption();
    // Comes last, when hidden columns, order and spec widths are all in place for the fit.
    view->fitColumnsToWidth();
}

void ReportWindow::cxButton2Click()
{
    // exportErrorText is passed as a function and not as a finished text, because it has to
    // examine the exception while guard is handling it.
    quill::errors::guard([this] { exportReport(); }, [] { return exportErrorText(); });
}

void ReportWindow::exportReport()
{
    using quill::documents::WorkbookError;
    GridModel *model = frmReport->Model;
    // refresh loads only the first rows at once, so the rest must be fetched here, or the workbook
    // could end where background loading happened to be.
    model->fetchAll();
    quill::documents::ReportLayout layout;
    layout.title = m_spec.title;
    for (const ReportSpec::Column &c : std::as_const(m_spec.columns)) {
        // Stricter than arrangeColumns, which skips a missing field: a workbook lacking a column
        // of the report is not written at all.
        const int column = model->columnOfField(c.field);
        if (column < 0)
            throw WorkbookError(QStringLiteral("В отчёте нет столбца %1").arg(c.field));
        // Must come before the append, when the current size equals the index this column is about
        // to get. In the order report SUMORDER is the ninth column and gets 8, sumOplata gets 9.
        // These are positions in the workbook, not in the model.
        if (m_spec.summed.contains(c.field))
            layout.summed.append(int(layout.columns.size()));
        layout.columns.append({column, c.header, model->column(column).spec.kind});
    }
    const QString path = exportPath();
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath creates missing parent folders too and succeeds when the folder already exists, so
    // only a real failure throws.
    if (!QDir().mkpath(folder))
        throw WorkbookError(
            QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(folder)));
    quill::documents::exportReport(path, *model, layout);
    // By now the file is written. Failing to open it is therefore reported with its path and not
    // thrown, which would put the lead line about a failed export above it.
    if (TGridFrame::openUrl(QUrl::fromLocalFile(path)))
        return;
    quill::errors::show(quill::errors::Severity::Error,
                        QStringLiteral("Отчёт сохранён в файл\r\n%1\r\nно ни одна программа не открыла его.")
                            .arg(QDir::toNativeSeparators(path)),
                        m_spec.title);
}

} // namespace quill::ui

using quill::ui::ReportSpec;

// The column list sets the order from left to right in both the grid and the workbook; the numbers
// are the initial widths in the grid. Names in summed have to match a column's field letter for
// letter, including the mixed case of sumOplata, or that column gets no total in the export.
TfmVipZakaz::TfmVipZakaz(TChildHost *AMainFormHandle)
    : ReportWindow(AMainFormHandle,
                   {.formName = QStringLiteral("fmVipZakaz"),
                    .report = TDataDM::Report::VipZakaz,
                    .title = QStringLiteral("Отчёт о заказах"),
                    .columns = {{QStringLiteral("NUM"), QStringLiteral("№ заказа"), 95},
                                {QStringLiteral("CREATE_DATE"), QStringLiteral("Дата заказа"), 115},
                                {QStringLiteral("STATUS_DATE"), QStringLiteral("Дата изменения"), 115},
                                {QStringLiteral("STATENAME"), QStringLiteral("Статус"), 80},
                                {QStringLiteral("STATUS"), QStringLiteral("Статус оплаты"), 110},
                                {QStringLiteral("CUSTNAME"), QStringLiteral("Клиент"), 140},
                                {QStringLiteral("FULLNAME"), QStringLiteral("Полное наименование"), 163},
                                {QStringLiteral("DISCOUNT"), QStringLiteral("Скидка"), 59},
                                {QStringLiteral("SUMORDER"), QStringLiteral("Сумма заказа"), 117},
                                {QStringLiteral("sumOplata"), QStringLiteral("К оплате"), 122}},
                    .summed = {QStringLiteral("SUMORDER"), QStringLiteral("sumOplata")},
                    .footerSums = true,
                    .offersDeleted = true})
{
}

// Passes three columns, of which the last two are totalled in the workbook at positions 1 and 2. A
// column added before them needs no change to summed, which goes by field name.
TfmOtchetUslug::TfmOtchetUslug(TChildHost *AMainFormHandle)
    : ReportWindow(AMainFormHandle,
                   {.formName = QStringLiteral("fmOtchetUslug"),
                    .report = TDataDM::Report::Uslug,
                    .title = QStringLiteral("Отчёт о хитах услуг"),
                    .columns = {{QStringLiteral("SERVNAME"), QStringLiteral("Наименование услуги"), 255},
                                {QStringLiteral("CNT"), QStringLiteral("Кол-во"), 103},
                                {QStringLiteral("SUMPRICE"), QStringLiteral("На сумму"), 125}},
                    .summed = {QStringLiteral("CNT"), QStringLiteral("SUMPRICE")}})
{
}

// Shares its count and sum fields, widths and totals with the service report; the report key, the
// texts and the name column MATNAME set it apart. Each field listed must exist in the dataset, or
// the export stops with an error while the grid just omits the column.
TfmOtchetMaterial::TfmOtchetMaterial(TChildHost *AMainFormHandle)
    : ReportWindow(AMainFormHandle,
                   {.formName = QStringLiteral("fmOtchetMaterial"),
                    .report = TDataDM::Report::Material,
                    .title = QStringLiteral("Отчёт о хитах материалов"),
                    .columns = {{QStringLiteral("MATNAME"), QStringLiteral("Материал"), 255},
                                {QStringLiteral("CNT"), QStringLiteral("Кол-во"), 103},
                                {QStringLiteral("SUMPRICE"), QStringLiteral("На сумму"), 125}},
                    .summed = {QStringLiteral("CNT"), QStringLiteral("SUMPRICE")}})
{
}
