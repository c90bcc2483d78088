#pragma once

#include "uDialogForm.h"

#include <QDate>

class QLabel;

// The about box: the product's name, "Версия <major.minor.release.build> от <date>" (the
// version compiled in, the date the program file was last changed) and the vendor's web
// address from the settings file ([About] Url), whose label is hidden while it is empty.
// Only "Закрыть" is offered.
class TAboutFM : public TfmDialog
{
    Q_OBJECT
public:
    explicit TAboutFM(QWidget *AMainFormHandle = nullptr);

    QLabel *cxLabel1 = nullptr; // the title
    QLabel *LabelVersion = nullptr;
    QLabel *cxLabel2 = nullptr; // the web address, a link

    // "Версия 1.2.24.7 от <date in the system's short format>": the version is given four
    // parts (missing ones are 0); an invalid date stands for 30 December 1899.
    static QString VersionText(const QString &version, const QDate &fileDate);

protected:
    void FormShow() override;
};
