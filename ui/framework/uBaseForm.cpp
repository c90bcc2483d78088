/*
 * Carries a list window from construction to closing. The constructor builds the panel and the
 * filter timer, showEvent runs FormShow on the first show, and closeEvent lets FormClose choose
 * what closing means. MainFormHandle decides both ends: a host receives the window and later hears
 * of its closing.
 */
#include "uBaseForm.h"

#include "FormLook.h"
#include "uErrorDisplay.h"

#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QFrame>
#include <QSignalBlocker>
#include <QVBoxLayout>

TfmBase::TfmBase(TChildHost *AMainFormHandle, QWidget *parent)
    : QWidget(parent), MainFormHandle(AMainFormHandle)
{
    setObjectName(QStringLiteral("fmBase"));
    setWindowTitle(QStringLiteral("fmBase"));
    resize(704, 523);
    quill::ui::applyFormFont(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlMain = quill::ui::createColouredPanel(this, "pnlMain");
    layout->addWidget(pnlMain);

    tmrFilter = quill::ui::createFilterTimer(this, [this] { tmrFilterTimer(); });
}

TfmBase::~TfmBase() = default;

void TfmBase::appear()
{
    if (MainFormHandle)
        MainFormHandle->AddChild(this);
    else
        showMaximized();
}

void TfmBase::FilterChange()
{
    if (!tmrFilter->isActive())
        tmrFilter->start();
}

void TfmBase::FormCreate() {}

void TfmBase::FormShow() {}

void TfmBase::tmrFilterTimer()
{
    tmrFilter->stop();
}

void TfmBase::FormClose(CloseAction &Action)
{
    if (MainFormHandle)
        MainFormHandle->WMDestroyChild(this);
    Action = CloseAction::Free;
}

void TfmBase::SetJournalPeriod(QDateTimeEdit *deUp, QDateTimeEdit *deTo)
{
    // The blockers last until the function returns and then restore the editors' earlier signal
    // state.
    const QSignalBlocker up(deUp);
    const QSignalBlocker to(deTo);
    const QDateTime now = QDateTime::currentDateTime();
    deUp->setDateTime(now.addDays(-30));
    deTo->setDateTime(now);
}

void TfmBase::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_formShown)
        return;
    // Set before FormShow runs, so a FormShow that fails or causes another show event is not run a
    // second time.
    m_formShown = true;
    quill::errors::guard([this] { FormShow(); });
}

void TfmBase::closeEvent(QCloseEvent *event)
{
    CloseAction action = CloseAction::Free;
    quill::errors::guard([&] { FormClose(action); });
    switch (action) {
    case CloseAction::Keep:
        event->ignore();
        return;
    case CloseAction::Minimize:
        event->ignore();
        showMinimized();
        return;
    case CloseAction::Hide:
        event->accept();
        return;
    case CloseAction::Free:
        // Set only in this branch, because accepting the event for Hide must not delete the
        // window.
        setAttribute(Qt::WA_DeleteOnClose);
        event->accept();
        return;
    }
}
