#pragma once

#include "uDialogForm.h"

#include <QDateTime>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The options dialog: the three numbering keys of the configuration store (REPORTSNUM,
// ORDERSNUM, ORDERSPOSTFIX), the database's creation moment (CREATE_DB, read only) and the
// main window's three currency texts.
//
// Shown: the currency texts are copied from the main window's editors and the configuration is
// read anew. "Принять" stores the three keys (a refusal is shown and keeps the dialog open)
// and copies the currency texts back; "Отмена" leaves both as they were. The options are
// guarded as their own place (OptionsFM.Options): without the edit right the dialog opens
// with the numbering and the currency texts read-only and "Принять" disabled.
//
// "Данные" shows the database file's path and offers a backup ("Резервная копия", made in the
// background; its outcome is shown under the buttons) and a restore ("Восстановить из копии": a
// copy chosen in the backup folder replaces the database after a confirmation, the current one
// kept as a copy first). A backup needs the edit right; a restore, which brings back the users
// and rights of the copy, is a place of its own (OptionsFM.Restore) and needs its full access,
// which the seeded rights give the administrator's role alone.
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
    QGroupBox *gbData = nullptr; // "Данные"
    QLineEdit *edDBPath = nullptr;
    QLineEdit *edBackupFolder = nullptr;
    QPushButton *btnBackup = nullptr;
    QPushButton *btnRestore = nullptr;
    QLabel *lblBackup = nullptr;
    QLabel *lblDBPath = nullptr; // the database's caption: a file, or a database on a server

    static const QString RightsKey;        // "OptionsFM.Options"
    static const QString RestoreRightsKey; // "OptionsFM.Restore"

    // A stored date-time: days since 30 December 1899, the fraction the time of day.
    static QDateTime FromDays(double days);

public slots:
    void actOKExecute();
    void actBackupExecute();
    void actRestoreExecute();

protected:
    void FormShow() override;

private:
    void FormClose();
    void ReadConfig();
    void UpdateDataButtons();
    void applyRights(bool editable, bool mayRestore);
    bool m_editable = false;
    bool m_mayRestore = false;
    QLineEdit *m_source[3];
};
