#pragma once

#include "uBaseForm.h"
#include "uDataDM.h"

#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QToolButton;
class TGridFrame;

namespace quill::ui {

// What one analytical report is: the data module's report it runs, its title (of the
// workbook and of the file), the columns the grid shows and the workbook holds, and the
// columns totalled.
struct ReportSpec
{
    struct Column
    {
        QString field;   // the result column
        QString header;  // the workbook's head text; the grid's caption is the settings file's
        int width = 100; // in the grid, before the columns are fitted to its width
    };
    QString formName; // the window's object name; the grid's captions section is formName.frmReport
    TDataDM::Report report = TDataDM::Report::VipZakaz;
    QString title;
    QList<Column> columns;
    QStringList summed;         // fields totalled in the workbook
    bool footerSums = false;    // the same fields summed under the grid
    bool offersDeleted = false; // "С удалёнными": the orders marked deleted on demand
};

// A report window: the period (the current month when shown), the order state and the pay
// state ("Все" or one of the data module's lists), for a report that offers it the check box
// "С удалёнными" (unticked, the orders marked deleted are left out, as every report leaves
// them), the refresh button cxButton1, the export button cxButton2 and a read-only grid of
// the report's dataset that shows the report's columns, in their order.
//
// The export writes the grid's rows as a workbook (documents/ModelExport's report layout)
// into the documents folder, named after the title and the period, and hands it to the
// program associated with it (TGridFrame::openUrl); when none opens it the user is told
// where the file is. A failure shows "Ошибка создания отчёта!" with its cause.
class ReportWindow : public TfmBase
{
    Q_OBJECT
public:
    ReportWindow(TChildHost *AMainFormHandle, ReportSpec spec);

    const ReportSpec &spec() const { return m_spec; }

    QGroupBox *gbPeriod = nullptr;
    QDateEdit *edDateStart = nullptr;
    QDateEdit *edDateEnd = nullptr;
    QGroupBox *gbStatus = nullptr;
    QComboBox *lcbStatus = nullptr; // data: the order state's ID, 0 for "Все"
    QGroupBox *gbPayStatus = nullptr;
    QComboBox *lcbPayStatus = nullptr; // data: the pay state's ID, 0 for "Все"
    QCheckBox *cbDeleted = nullptr;    // "С удалёнными"; nullptr when the report does not offer it
    QToolButton *cxButton1 = nullptr;  // refresh
    QToolButton *cxButton2 = nullptr;  // export
    TGridFrame *frmReport = nullptr;

    // The file the export writes: "<title> <start>-<end>.xlsx" (dates dd.MM.yyyy) in the
    // documents folder.
    QString exportPath() const;

public slots:
    void cxButton1Click();
    void cxButton2Click();

protected:
    void FormShow() override;

private:
    void refresh();
    void exportReport();
    void arrangeColumns();

    ReportSpec m_spec;
    bool m_arranged = false; // the grid's columns have the report's order, widths and captions
};

} // namespace quill::ui

// "Отчет о выполненных заказах": one row per order, with the sums to pay under the grid.
class TfmVipZakaz : public quill::ui::ReportWindow
{
    Q_OBJECT
public:
    explicit TfmVipZakaz(TChildHost *AMainFormHandle = nullptr);
};

// "Отчет о хитах услуг": one row per service, its order lines counted.
class TfmOtchetUslug : public quill::ui::ReportWindow
{
    Q_OBJECT
public:
    explicit TfmOtchetUslug(TChildHost *AMainFormHandle = nullptr);
};

// "Отчет о хитах материалов": one row per material, its quantities added.
class TfmOtchetMaterial : public quill::ui::ReportWindow
{
    Q_OBJECT
public:
    explicit TfmOtchetMaterial(TChildHost *AMainFormHandle = nullptr);
};
