/*
 * Runs a modal dialog whose buttons mirror two actions and whose closing depends on a stored modal
 * result. A click stores its result, queues closeCheck and then triggers the action, so the
 * action's handler can still change the result before the check runs. closeCheck asks
 * FormCloseQuery and ends exec() through done(). accept() and reject() feed the same path, so
 * neither bypasses the close query.
 */
#include "uDialogForm.h"

#include "FormLook.h"
#include "Icons.h"
#include "uErrorDisplay.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfmDialog::TfmDialog(QWidget *AMainFormHandle) : TfmBaseSingleForm(AMainFormHandle)
{
    setObjectName(QStringLiteral("fmDialog"));
    setModal(true);
    resize(522, 518);

    actOK = new QAction(quill::ui::icon(quill::ui::IconId::Ok), QStringLiteral("Принять"), this);
    actOK->setObjectName(QStringLiteral("actOK"));
    actCancel = new QAction(quill::ui::icon(quill::ui::IconId::Cancel), QStringLiteral("Отмена"), this);
    actCancel->setObjectName(QStringLiteral("actCancel"));

    Panel1 = quill::ui::createColouredPanel(this, "Panel1");
    Panel1->setFixedHeight(54);
    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(8, 9, 8, 10);
    bar->setSpacing(8);
    bar->addStretch(1);
    AdvGlowButton1 = new QPushButton(Panel1);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    AdvGlowButton2 = new QPushButton(Panel1);
    AdvGlowButton2->setObjectName(QStringLiteral("AdvGlowButton2"));
    for (QPushButton *b : {AdvGlowButton1, AdvGlowButton2}) {
        b->setFixedSize(115, 35);
        b->setIconSize(QSize(22, 22));
        // A focused auto-default button would take over Enter; with this off, Enter stays with
        // AdvGlowButton1.
        b->setAutoDefault(false);
        bar->addWidget(b, 0, Qt::AlignRight | Qt::AlignBottom);
    }
    AdvGlowButton1->setDefault(true);
    bindButton(AdvGlowButton1, actOK, mrOk);
    bindButton(AdvGlowButton2, actCancel, mrCancel);
    formLayout()->addWidget(Panel1);

    tmrFilter = quill::ui::createFilterTimer(this, [this] { tmrFilterTimer(); });
}

void TfmDialog::FilterChange()
{
    if (!tmrFilter->isActive())
        tmrFilter->start();
}

void TfmDialog::tmrFilterTimer()
{
    tmrFilter->stop();
}

TfmDialog::~TfmDialog() = default;

void TfmDialog::bindButton(QPushButton *button, QAction *action, int result)
{
    // Copies the action's state to the button. It runs once by hand because QAction::changed
    // reports later changes only.
    auto mirror = [button, action] {
        button->setText(action->text());
        button->setIcon(action->icon());
        button->setToolTip(action->toolTip());
        button->setEnabled(action->isEnabled());
    };
    mirror();
    connect(action, &QAction::changed, button, mirror);
    connect(button, &QPushButton::clicked, this, [this, action, result] {
        if (!action->isEnabled())
            return;
        // The result goes first: a handler that calls SetModalResult(mrNone) keeps the dialog
        // open.
        SetModalResult(result);
        quill::errors::guard([action] { action->trigger(); });
    });
}

bool TfmDialog::Execute()
{
    m_modalResult = mrNone;
    return exec() == mrOk;
}

void TfmDialog::SetModalResult(int result)
{
    m_modalResult = result;
    // One queued check serves several results, and the last wins: mrOk followed by mrCancel closes
    // with mrCancel.
    if (result == mrNone || m_closeQueued)
        return;
    m_closeQueued = true;
    QMetaObject::invokeMethod(this, &TfmDialog::closeCheck, Qt::QueuedConnection);
}

void TfmDialog::closeCheck()
{
    // The flag must be cleared here too, or a later run could not queue a check.
    if (m_modalResult == mrNone || !isVisible()) {
        m_closeQueued = false;
        return;
    }
    // m_closeQueued stays set while the close query runs: a result it sets is decided here.
    bool canClose = true;
    // An exception in the close query counts as a refusal.
    if (!quill::errors::guard([&] { FormCloseQuery(canClose); }))
        canClose = false;
    m_closeQueued = false;
    if (!canClose || m_modalResult == mrNone) {
        m_modalResult = mrNone;
        return;
    }
    done(m_modalResult);
}

void TfmDialog::FormCloseQuery(bool &) {}

void TfmDialog::ClickOK()
{
    AdvGlowButton1->click();
}

void TfmDialog::ClickCancel()
{
    AdvGlowButton2->click();
}

void TfmDialog::accept()
{
    ClickOK();
}

void TfmDialog::reject()
{
    // Clicking a disabled button does nothing, so the result is set directly.
    if (actCancel->isEnabled())
        ClickCancel();
    else
        SetModalResult(mrCancel);
}
