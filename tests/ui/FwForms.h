#pragma once

#include "Dataset.h"
#include "FilterParams.h"
#include "uBaseForm.h"
#include "uComplexFM.h"
#include "uDictForm.h"
#include "uGridFrame.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>

#include <functional>
#include <memory>

// The test family's list window, built as the business windows are: a filter box (name,
// period, deleted rows) and the frame frmFw over SPFWOPEN, wired in FormCreate.
class TFwFM : public TfmBase
{
    Q_OBJECT
public:
    explicit TFwFM(TChildHost *host = nullptr, bool journal = false);
    ~TFwFM() override;

    std::unique_ptr<quill::Dataset> spFwOpen;
    QGroupBox *gbFilter = nullptr;
    QLineEdit *edName = nullptr;
    QDateTimeEdit *deUp = nullptr;
    QDateTimeEdit *deTo = nullptr;
    QCheckBox *cbDel = nullptr;
    TGridFrame *frmFw = nullptr;

    bool journal = false; // sets the period on show and filters by it
    // The plain filters: name, deleted rows, and the period when journal.
    quill::ui::filter::Table filters;
    int fills = 0; // FillParameters calls (each fills the table's parameters)
    // The card the frame's factory makes; a TDictFM over the frame by default.
    std::function<TCustomDictFM *(TGridFrame *)> cardFactory;

    void FillParameters(quill::Dataset &ds);

protected:
    void FormCreate() override;
    void FormShow() override;
    void tmrFilterTimer() override;
};

namespace Ui {
class FwCardBody;
}

// A designed card of the test family, laid out in FwCardFM.ui on pnlMain: boxes named after
// columns, in two sections (rows): NAME, SUMM / OPER_DATE, COMMENT, ID; FLAG_BIT as a check
// box, VIS_NOTE as a radio group; no box for the lookup and SYS_KEY.
class TFwCardFM : public TComplexFM
{
    Q_OBJECT
public:
    TFwCardFM(quill::ui::GridView *view, const QString &proc, const QString &parent);
    ~TFwCardFM() override;
    QWidget *rowNames = nullptr;
    QWidget *rowValues = nullptr;

private:
    std::unique_ptr<Ui::FwCardBody> m_ui;
};
