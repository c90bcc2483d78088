#pragma once

#include "uDialogForm.h"

#include <QDateTime>

class QGroupBox;
class QLineEdit;

// The options dialog: the three numbering keys of the configuration store (REPORTSNUM,
// ORDERSNUM, ORDERSPOSTFIX), the database's creation moment (CREATE_DB, read only) and the
// main window's three currency texts.
//
// Shown: the currency texts are copied from the main window's editors and the configuration is
// read anew. "Принять" stores the three keys (a refusal is shown and keeps the dialog open).
// Closing, whichever way, copies the currency texts back: they take effect after "Отмена" too.
// The numbering is guarded as its own place (OptionsFM.Options): without the edit right the
// dialog opens with it read-only and "Принять" disabled.
class TOptionsFM : public TfmDialog
{
    Q_OBJECT
public:
    // The main window's currency editors: short sign, unit, subunit; any may be nullptr.
    TOptionsFM(QLineEdit *val1, QLineEdit *val2, QLineEdit *val3, QWidget *AMainFormHandle = nullptr);

    QGroupBox *gbNumbering = nullptr; // "Нумерация"
    QLineEdit *edReportNum = nullptr;
    QLineEdit *edOrderNum = nullptr;
    QLineEdit *edOrderPostfix = nullptr;
    QLineEdit *edDBCreate = nullptr;
    QGroupBox *gbCurrency = nullptr; // "Валюта"
    QLineEdit *edVal1 = nullptr;
    QLineEdit *edVal2 = nullptr;
    QLineEdit *edVal3 = nullptr;

    static const QString RightsKey; // "OptionsFM.Options"

    // A stored date-time: days since 30 December 1899, the fraction the time of day.
    static QDateTime FromDays(double days);

public slots:
    void actOKExecute();

protected:
    void FormShow() override;

private:
    void FormClose();
    QLineEdit *m_source[3];
};
