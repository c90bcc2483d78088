/*
 * Edits a salary payment beside a list of debts whose current row supplies the employee and the
 * amount. FormShow sets the period and refreshes the list; the refresh reopens it with the copying
 * detached and attaches it again through m_afterScroll. From then on a row change reaches
 * spSalaryMainAfterScroll, which writes into the card's own Dataset. CreateDataArray takes both
 * values from the editors, so an amount typed over the copied one is what counts.
 */
#include "uSalaryCardFM.h"

#include "Dataset.h"
#include "Editors.h"
#include "GridModel.h"
#include "GridView.h"
#include "SharedData.h"
#include "uBaseForm.h"
#include "uCatalogueParts.h"
#include "uDataDM.h"
#include "uGridFrame.h"

#include "ui_uSalaryCardFM.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The debt list and the payment share these field names, and the editors are found by them too, as
// "TCX" plus the name.
constexpr char kEmployee[] = "IDEMPL_LKP_EMPL_F_EMPLNAME";
constexpr char kAmount[] = "SUMM";

} // namespace

TSalaryCardFM::TSalaryCardFM(quill::ui::GridView *AGridView, const QString &AProcName,
                             const QString &ParentName)
    : TComplexFM(AGridView, AProcName, ParentName), m_ui(std::make_unique<Ui::SalaryCardBody>())
{
    setObjectName(QStringLiteral("SalaryCardFM"));
    auto *layout = new QVBoxLayout(pnlMain);
    // The designed part gets a widget of its own, because pnlMain already carries the layout that
    // stacks it above the period and the list.
    auto *body = new QWidget(pnlMain);
    m_ui->setupUi(body);
    layout->addWidget(body);

    auto *periodRow = new QWidget(pnlMain);
    auto *row = new QHBoxLayout(periodRow);
    row->setContentsMargins(0, 0, 0, 0);
    const quill::ui::PeriodFilter period = quill::ui::addPeriodFilter(periodRow, row);
    deUp = period.deUp;
    deTo = period.deTo;
    row->addStretch(1);
    layout->addWidget(periodRow);
    for (QDateTimeEdit *editor : {deUp, deTo})
        connect(editor, &QDateTimeEdit::dateTimeChanged, this, &TSalaryCardFM::FilterChange);

    frmEmpl = new TGridFrame(pnlMain);
    frmEmpl->setObjectName(QStringLiteral("frmEmpl"));
    frmEmpl->gbGrid->setTitle(QStringLiteral("Задолженность перед сотрудниками"));
    if (DataDM)
        frmEmpl->setDataset(quill::ui::sharedDataset(u"spSalaryMain"));
    for (QAction *a : {frmEmpl->actAdd, frmEmpl->actEdit, frmEmpl->actDel}) {
        a->setEnabled(false);
        a->setVisible(false);
    }
    frmEmpl->FillParameters = [this](quill::Dataset &ds) { FillParameters(ds); };
    // Refreshing goes through the card, which wraps the frame's own actRefreshExecute in detaching
    // and attaching the copy.
    frmEmpl->setExecuteHandler(frmEmpl->actRefresh, [this] { frmEmplactRefreshExecute(); });
    layout->addWidget(frmEmpl, 1);
    resize(640, 640);
}

TSalaryCardFM::~TSalaryCardFM()
{
    // QObject would drop the connection too, but only in its own destructor, after this class's
    // members are gone; until then a row change could still call into the card.
    disconnect(m_afterScroll);
}

void TSalaryCardFM::FormShow()
{
    TComplexFM::FormShow();
    TfmBase::SetJournalPeriod(deUp, deTo);
    // The flag covers this one refresh, so later ones copy even for a stored payment. The timer's
    // handler is called directly because the refresh must run while the flag is still set.
    m_keepStored = EditMode();
    tmrFilterTimer();
    m_keepStored = false;
}

void TSalaryCardFM::tmrFilterTimer()
{
    TComplexFM::tmrFilterTimer();
    frmEmpl->actRefresh->trigger();
}

// The parameter hides the card's member of the same name: the period goes to the list's dataset,
// not to the payment.
void TSalaryCardFM::FillParameters(quill::Dataset &Dataset) const
{
    using quill::ui::filter::SetDate;
    SetDate(Dataset, QStringLiteral("F_DATE_UP"), deUp);
    SetDate(Dataset, QStringLiteral("F_DATE_TO"), deTo);
}

void TSalaryCardFM::frmEmplactRefreshExecute()
{
    quill::Dataset *debts = frmEmpl->dataset();
    if (!debts)
        return;
    // Reopening moves the current row, and with the copy attached those moves would overwrite the
    // payment.
    disconnect(m_afterScroll);
    // The destructor attaches the copy again on leaving the function, also when the refresh
    // throws. It runs after the explicit copy at the end, so the row reached by reopening is
    // copied once, or not at all while m_keepStored is set.
    struct Attach
    {
        TSalaryCardFM *card;
        quill::Dataset *debts;
        ~Attach()
        {
            // The lambda copies both pointers, since this local struct is gone by the time the
            // signal comes.
            card->m_afterScroll = connect(debts, &quill::Dataset::currentRowChanged, card,
                                          [c = card, d = debts] { c->spSalaryMainAfterScroll(d); });
        }
    } attach{this, debts};
    frmEmpl->actRefreshExecute();
    if (const int c = frmEmpl->Model->columnOfField(u"PAY_DATE"); c >= 0)
        frmEmpl->GridView->setColumnHidden(c, true); // the debt list has no dates
    if (!m_keepStored)
        spSalaryMainAfterScroll(debts);
}

// Dataset is the payment's row and DataSet the debt list; only the capital letter tells them
// apart. Without a current row on either side nothing is copied.
void TSalaryCardFM::spSalaryMainAfterScroll(quill::Dataset *DataSet)
{
    if (!Dataset || Dataset->eof() || !DataSet || !DataSet->isOpen() || DataSet->eof())
        return;
    Dataset->edit();
    for (const char *field : {kEmployee, kAmount}) {
        const QString name = QString::fromLatin1(field);
        if (Dataset->hasField(name) && DataSet->hasField(name))
            Dataset->setValue(name, DataSet->value(name));
    }
    Dataset->post();
}

void TSalaryCardFM::CreateDataArray()
{
    TComplexFM::CreateDataArray();
    using namespace quill::ui;
    const std::pair<const char *, QMetaType> editors[] = {{kEmployee, QMetaType::fromType<int>()},
                                                          {kAmount, QMetaType::fromType<double>()}};
    // DataFields and DataArray run in parallel: if SUMM stands at index 3 of the names, the amount
    // editor's value goes to DataArray[3]. A field missing from the names, the form or the dataset
    // keeps what the base put there.
    for (const auto &[field, type] : editors) {
        const QString name = QString::fromLatin1(field);
        const qsizetype at = DataFields.indexOf(name);
        auto *editor = findChild<QWidget *>(QStringLiteral("TCX") + name);
        if (at >= 0 && editor && Dataset && Dataset->hasField(name))
            DataArray[at] = editorValue(editor, type);
    }
}
