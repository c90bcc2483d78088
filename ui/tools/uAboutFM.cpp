/*
 * Builds a dialog with the program's title, its version and a clickable link. The constructor lays
 * out the labels and leaves closing in place of OK and Cancel; the version and link texts stay
 * provisional until FormShow fills them in.
 */
#include "uAboutFM.h"

#include "Settings.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

TAboutFM::TAboutFM(QWidget *AMainFormHandle) : TfmDialog(AMainFormHandle)
{
    setObjectName(QStringLiteral("AboutFM"));
    setWindowTitle(QStringLiteral("О программе"));
    resize(420, 240);
    // The id selector keeps the gradient on the panel itself; without it the labels inside would
    // inherit the background.
    pnlMain->setStyleSheet(QStringLiteral("#pnlMain { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                          "stop:0 #ffffff, stop:1 #c8d8f0); }"));
    auto *layout = new QVBoxLayout(pnlMain);
    cxLabel1 = new QLabel(QStringLiteral("Quillmoret \nПрограмма управления автосервисом"), pnlMain);
    cxLabel1->setObjectName(QStringLiteral("cxLabel1"));
    cxLabel1->setAlignment(Qt::AlignCenter);
    cxLabel1->setWordWrap(true);
    QFont title(QStringLiteral("Tahoma"));
    title.setPixelSize(24);
    cxLabel1->setFont(title);
    LabelVersion = new QLabel(QStringLiteral("Версия"), pnlMain);
    LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
    cxLabel2 = new QLabel(pnlMain);
    cxLabel2->setObjectName(QStringLiteral("cxLabel2"));
    cxLabel2->setOpenExternalLinks(true);
    cxLabel2->setCursor(Qt::PointingHandCursor);
    cxLabel2->setTextFormat(Qt::RichText);
    layout->addWidget(cxLabel1);
    layout->addStretch(1);
    layout->addWidget(LabelVersion);
    layout->addWidget(cxLabel2);

    actOK->setVisible(false);
    AdvGlowButton1->hide();
    actCancel->setText(QStringLiteral("Закрыть"));
    AdvGlowButton2->setText(QStringLiteral("Закрыть"));
    AdvGlowButton2->setDefault(true);
}

QString TAboutFM::VersionText(const QString &version, const QDate &fileDate)
{
    QStringList parts = version.split(u'.', Qt::SkipEmptyParts);
    while (parts.size() < 4)
        parts.append(QStringLiteral("0"));
    // An invalid date, as for a file that can't be found, falls back to this fixed one, so the
    // text still ends in a date.
    const QDate date = fileDate.isValid() ? fileDate : QDate(1899, 12, 30);
    return QStringLiteral("Версия ") + parts.mid(0, 4).join(u'.') + QStringLiteral(" от ") +
           QLocale::system().toString(date, QLocale::ShortFormat);
}

void TAboutFM::FormShow()
{
    TfmDialog::FormShow();
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // The date is the executable's last modification, not a build stamp.
    LabelVersion->setText(VersionText(QStringLiteral(QUILL_VERSION), program.lastModified().date()));
    const QString url =
        quill::ui::settings::readSection(QStringLiteral("About")).value(QStringLiteral("Url")).trimmed();
    // Escaped because the address lands both inside the quoted href and in the visible text.
    cxLabel2->setText(QStringLiteral("<a href=\"%1\" style=\"color:blue\">%1</a>").arg(url.toHtmlEscaped()));
    cxLabel2->setVisible(!url.isEmpty());
}
