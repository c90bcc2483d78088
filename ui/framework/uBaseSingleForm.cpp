#include "uBaseSingleForm.h"

#include "FormLook.h"
#include "uErrorDisplay.h"

#include <QFrame>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

TfmBaseSingleForm::TfmBaseSingleForm(QWidget *AMainFormHandle)
    : QDialog(nullptr), MainFormHandle(AMainFormHandle)
{
    setObjectName(QStringLiteral("fmBaseSingleForm"));
    resize(553, 349);
    quill::ui::applyFormFont(this);
    QPalette p = palette();
    p.setColor(QPalette::Window, quill::ui::formColour());
    setPalette(p);
    setAutoFillBackground(true);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    pnlMain = quill::ui::createColouredPanel(this, "pnlMain");
    m_layout->addWidget(pnlMain, 1);
}

TfmBaseSingleForm::~TfmBaseSingleForm() = default;

void TfmBaseSingleForm::FormShow() {}

void TfmBaseSingleForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    quill::errors::guard([this] { FormShow(); });
    fitIntoScreen();
}

void TfmBaseSingleForm::fitIntoScreen()
{
    const QScreen *s = screen();
    if (!s)
        return;
    // The frame is not known before the window manager has shown the dialog: leave room for
    // a title bar and borders, so that the title and the buttons stay on the screen.
    constexpr int kFrameWidth = 16;
    constexpr int kFrameHeight = 40;
    const QRect area = s->availableGeometry();
    const int maxW = area.width() - kFrameWidth;
    const int maxH = area.height() - kFrameHeight;
    if (width() <= maxW && height() <= maxH && area.contains(frameGeometry()))
        return;
    // A form that cannot shrink to the screen scrolls inside it; the buttons docked below it
    // stay in sight. (A shown window takes its new size only when the window system confirms
    // it, so the size is computed here rather than read back.)
    QSize wanted = size();
    const QSize least = minimumSizeHint();
    if (!m_scroll && (least.width() > maxW || least.height() > maxH)) {
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(QStringLiteral("sbMain"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_layout->replaceWidget(pnlMain, m_scroll);
        m_scroll->setWidget(pnlMain);
        // Shown at once, not when the layout gets round to it after this event: until then
        // pnlMain and its editors would count as hidden, and the card's first editor, which
        // takes the cursor right after the show, could not take it.
        if (isVisible())
            m_scroll->show();
        m_layout->activate(); // the form's least size is now the scroll area's
    }
    wanted = wanted.boundedTo(QSize(maxW, maxH));
    resize(wanted);
    move(area.left() + std::max(0, (area.width() - wanted.width() - kFrameWidth) / 2),
         area.top() + std::max(0, (area.height() - wanted.height() - kFrameHeight) / 2));
}
