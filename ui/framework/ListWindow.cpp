/*
 * Builds a window around one grid frame in two stages. The constructor creates the widgets from
 * the spec and binds the dataset; FormCreate later hands the frame its texts and card factory and
 * connects the filter table. A table first set after FormCreate would be neither connected nor
 * used to fill parameters, because FormCreate is where its rows are tested. Showing the window and
 * the end of the filter delay both trigger the frame's actRefresh.
 */
#include "ListWindow.h"

#include "Dataset.h"
#include "SharedData.h"
#include "uDictForm.h"
#include "uGridFrame.h"

#include <QAction>
#include <QGroupBox>
#include <QVBoxLayout>

namespace quill::ui {

TGridFrame *createFrame(QWidget *parent, const ListWindowSpec &spec)
{
    auto *frame = new TGridFrame(parent);
    frame->setObjectName(spec.frameName);
    if (!spec.gridTitle.isEmpty())
        frame->gbGrid->setTitle(spec.gridTitle);
    frame->setRightsName(spec.rightsName);
    try {
        if (quill::Dataset *ds = sharedDataset(spec.dataset))
            frame->setDataset(ds);
    } catch (...) {
        // Takes the half-made frame away from the parent, which would otherwise keep it as a child
        // although the caller gets no pointer to it.
        delete frame;
        throw;
    }
    return frame;
}

void wireFrame(TGridFrame *frame, const ListWindowSpec &spec)
{
    frame->ProcName = spec.procName;
    frame->AddCaption = spec.addCaption;
    frame->EditCaption = spec.editCaption;
    frame->DelCaption = spec.delCaption;
    // Captures copies, as the lambda outlives this call and the caller's spec may not. A Designed
    // spec without a factory falls through to the generated TDictFM.
    frame->CreateDictFM = [frame, card = spec.card, factory = spec.designedCard, editProc = spec.editProc] {
        if (card == ListWindowSpec::Card::Designed && factory)
            frame->DictFM = factory(frame->GridView, editProc, frame->objectName());
        else
            frame->DictFM = new TDictFM(frame->GridView, editProc, frame->objectName());
    };
}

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
    m_frame = createFrame(pnlMain, m_spec);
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
    wireFrame(m_frame, m_spec);
    if (!m_filters.rows().isEmpty()) {
        if (quill::Dataset *ds = m_frame->dataset())
            m_filters.limitLengths(*ds);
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
