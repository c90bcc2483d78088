#include "ListWindow.h"

#include "uDataDM.h"
#include "uDictForm.h"
#include "uGridFrame.h"

#include <QAction>
#include <QGroupBox>
#include <QVBoxLayout>

namespace quill::ui {

ListWindow::ListWindow(TChildHost *AMainFormHandle, ListWindowSpec spec)
    : TfmBase(AMainFormHandle), m_spec(std::move(spec))
{
    setObjectName(m_spec.formName);
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(4, 4, 4, 4);
    if (m_spec.filterBox) {
        m_filterBox = new QGroupBox(QStringLiteral("Параметры выбора"), pnlMain);
        m_filterBox->setObjectName(QStringLiteral("gbFilter"));
        m_filterBox->hide();
        layout->addWidget(m_filterBox);
    }
    m_frame = new TGridFrame(pnlMain);
    m_frame->setObjectName(m_spec.frameName);
    if (!m_spec.gridTitle.isEmpty())
        m_frame->gbGrid->setTitle(m_spec.gridTitle);
    if (DataDM)
        m_frame->setDataset(DataDM->dataset(m_spec.dataset));
    layout->addWidget(m_frame, 1);
}

void ListWindow::setFilters(filter::Table table)
{
    m_filters = std::move(table);
    if (m_filterBox && !m_filters.rows().isEmpty())
        m_filterBox->show();
}

void ListWindow::FormCreate()
{
    TfmBase::FormCreate();
    m_frame->ProcName = m_spec.procName;
    m_frame->AddCaption = m_spec.addCaption;
    m_frame->EditCaption = m_spec.editCaption;
    m_frame->DelCaption = m_spec.delCaption;
    m_frame->CreateDictFM = [this] {
        if (m_spec.card == ListWindowSpec::Card::Designed && m_spec.designedCard)
            m_frame->DictFM = m_spec.designedCard(m_frame->GridView, m_spec.editProc, m_frame->objectName());
        else
            m_frame->DictFM = new TDictFM(m_frame->GridView, m_spec.editProc, m_frame->objectName());
    };
    if (!m_filters.rows().isEmpty()) {
        m_filters.connectChanges(this, [this] { FilterChange(); });
        m_frame->FillParameters = [this](quill::Dataset &ds) { m_filters.fill(ds); };
    }
}

void ListWindow::FormShow()
{
    m_frame->actRefresh->trigger();
}

void ListWindow::tmrFilterTimer()
{
    TfmBase::tmrFilterTimer();
    m_frame->actRefresh->trigger();
}

} // namespace quill::ui
