/*
 * Builds the options dialog in code and carries values between its editors, the main window's
 * currency editors and DataDM. On show the currency texts are copied in and everything is locked,
 * then ReadConfig fills the rest and unlocks what the rights allow. The flags m_editable and
 * m_mayRestore are set together in applyRights; the handlers for OK, backup, restore and closing
 * test them again rather than rely on disabled controls. Numbering is stored when OK is triggered,
 * while the currency texts go back when the dialog has finished.
 */
#include "uOptionsFM.h"

#include "Questions.h"
#include "Rights.h"
#include "ValueText.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

const QString TOptionsFM::RightsKey = QStringLiteral("OptionsFM.Options");
const QString TOptionsFM::RestoreRightsKey = QStringLiteral("OptionsFM.Restore");

namespace {

// Ties an editor to its configuration key through a pointer to member, so one static table serves
// every instance; an editor is reached as this->*k.editor.
struct NumberingKey
{
    QLineEdit *TOptionsFM::*editor;
    const char16_t *key;
};

// Loading, storing and locking all loop over this table, so a new row here gets all three. The
// creation date is left out on purpose of that: it is read separately and not written back.
const NumberingKey kNumbering[] = {
    {&TOptionsFM::edReportNum, u"REPORTSNUM"},
    {&TOptionsFM::edOrderNum, u"ORDERSNUM"},
    {&TOptionsFM::edOrderPostfix, u"ORDERSPOSTFIX"},
};

} // namespace

TOptionsFM::TOptionsFM(QLineEdit *val1, QLineEdit *val2, QLineEdit *val3, QWidget *AMainFormHandle)
    : TfmDialog(AMainFormHandle), m_source{val1, val2, val3}
{
    setObjectName(QStringLiteral("OptionsFM"));
    setWindowTitle(QStringLiteral("Параметры программы"));
    auto *layout = new QVBoxLayout(pnlMain);

    gbNumbering = new QGroupBox(QStringLiteral("Нумерация"), pnlMain);
    gbNumbering->setObjectName(QStringLiteral("gbNumbering"));
    auto *form = new QFormLayout(gbNumbering);
    // The editor pointer is taken by reference, so the member itself is filled in; the loops over
    // kNumbering depend on these members being set before the dialog is shown.
    auto add = [&](QLineEdit *&edit, const char *name, const QString &caption) {
        edit = new QLineEdit(gbNumbering);
        edit->setObjectName(QString::fromLatin1(name));
        form->addRow(caption, edit);
    };
    add(edReportNum, "edReportNum", QStringLiteral("Нумерация отчетов"));
    add(edOrderNum, "edOrderNum", QStringLiteral("Нумерация заказов"));
    add(edOrderPostfix, "edOrderPostfix", QStringLiteral("Последний номер заказа"));
    add(edDBCreate, "edDBCreate", QStringLiteral("Дата создания базы данных"));
    edDBCreate->setReadOnly(true);
    layout->addWidget(gbNumbering);

    gbCurrency = new QGroupBox(QStringLiteral("Валюта"), pnlMain);
    gbCurrency->setObjectName(QStringLiteral("gbCurrency"));
    auto *row = new QHBoxLayout(gbCurrency);
    int i = 1;
    // The names run edVal1 to edVal3 through i. The texts given here remain when the matching
    // source editor is null, because FormShow then skips the copy.
    for (auto [edit, text] : {std::pair{&edVal1, u"р."}, {&edVal2, u"руб."}, {&edVal3, u"коп."}}) {
        *edit = new QLineEdit(QString::fromUtf16(text), gbCurrency);
        (*edit)->setObjectName(QStringLiteral("edVal") + QString::number(i++));
        row->addWidget(*edit);
    }
    layout->addWidget(gbCurrency);

    gbData = new QGroupBox(QStringLiteral("Данные"), pnlMain);
    gbData->setObjectName(QStringLiteral("gbData"));
    auto *data = new QVBoxLayout(gbData);
    auto *paths = new QFormLayout;
    auto addPath = [&](QLineEdit *&edit, const char *name, const QString &caption) {
        edit = new QLineEdit(gbData);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        paths->addRow(caption, edit);
    };
    addPath(edDBPath, "edDBPath", QStringLiteral("Файл базы данных"));
    // The form layout creates the caption label itself in addRow, so it can be looked up only
    // after the row exists. ReadConfig rewrites it in server mode.
    lblDBPath = qobject_cast<QLabel *>(paths->labelForField(edDBPath));
    addPath(edBackupFolder, "edBackupFolder", QStringLiteral("Папка резервных копий"));
    data->addLayout(paths);
    auto *buttons = new QHBoxLayout;
    btnBackup = new QPushButton(QStringLiteral("Резервная копия"), gbData);
    btnBackup->setObjectName(QStringLiteral("btnBackup"));
    btnRestore = new QPushButton(QStringLiteral("Восстановить из копии"), gbData);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    buttons->addWidget(btnBackup);
    buttons->addWidget(btnRestore);
    buttons->addStretch(1);
    data->addLayout(buttons);
    lblBackup = new QLabel(gbData);
    lblBackup->setObjectName(QStringLiteral("lblBackup"));
    lblBackup->setWordWrap(true);
    data->addWidget(lblBackup);
    layout->addWidget(gbData);
    layout->addStretch(1);
    resize(540, 500);

    connect(actOK, &QAction::triggered, this, &TOptionsFM::actOKExecute);
    connect(btnBackup, &QPushButton::clicked, this, &TOptionsFM::actBackupExecute);
    connect(btnRestore, &QPushButton::clicked, this, &TOptionsFM::actRestoreExecute);
    // DataDM has to exist before the dialog is built for the outcome of a backup to reach the
    // label. With this as the context object, the connection ends with the dialog, so a backup
    // finishing later does not touch a deleted label.
    if (DataDM)
        connect(DataDM, &TDataDM::backupFinished, this, [this](const quill::backup::Result &result) {
            lblBackup->setText(result.ok ? result.message : QStringLiteral("Резервная копия не создана"));
            UpdateDataButtons();
        });
    // The signal comes for accepting and rejecting alike; FormClose tells them apart by result(),
    // which Qt sets before emitting it.
    connect(this, &QDialog::finished, this, &TOptionsFM::FormClose);
}

QDateTime TOptionsFM::FromDays(double days)
{
    // The cast to qint64 cuts toward zero, so half a millisecond is added in the direction of the
    // sign to round to the nearest one. For 1.5 days the sum is 129600000.5 and 129600000 ms are
    // added; for -0.25 it is -21600000.5, giving -21600000 ms.
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0))
        .addMSecs(qint64(days * 86400000.0 + (days < 0 ? -0.5 : 0.5)));
}

void TOptionsFM::FormShow()
{
    TfmDialog::FormShow();
    QLineEdit *own[] = {edVal1, edVal2, edVal3};
    for (int i = 0; i < 3; ++i)
        if (m_source[i])
            own[i]->setText(m_source[i]->text());
    // Read-only until the right is known to allow editing.
    applyRights(false, false);
    // Runs after the lock above: if there is no DataDM or a read throws, the unlocking at the end
    // of ReadConfig is not reached and the dialog stays read-only.
    ReadConfig();
}

void TOptionsFM::ReadConfig()
{
    quill::errors::guard([this] {
        if (!DataDM)
            return;
        edDBPath->setText(QDir::toNativeSeparators(DataDM->FullDBFileName));
        edBackupFolder->setText(QDir::toNativeSeparators(DataDM->BackupFolder));
        if (DataDM->connection().server) {
            lblDBPath->setText(QStringLiteral("База данных на сервере"));
            lblBackup->setText(QStringLiteral("Копию делает сервер базы данных; она сохраняется в папке "
                                              "резервных копий этого компьютера."));
        }
        // Closing before opening makes the table be read anew, which matters after a restore has
        // replaced the data under it.
        DataDM->tConfig().close();
        DataDM->tConfig().open();
        for (const NumberingKey &k : kNumbering)
            (this->*k.editor)->setText(DataDM->GetConfigString(QString::fromUtf16(k.key)));
        bool ok = false;
        double days = DataDM->GetConfigString(QStringLiteral("CREATE_DB")).trimmed().toDouble(&ok);
        if (!ok)
            days = 0;
        edDBCreate->setText(FromDays(days).toString(QString::fromUtf16(quill::kDateTimeFormat)));
        using namespace quill::ui::rights;
        // Rights are compared as ordered levels, so a level above the required one passes too.
        // Editing needs Change, restoring needs Full, and the two places are asked separately, so
        // either may be granted without the other.
        applyRights(placeRight(RightsKey, QStringLiteral("Параметры программы")) >= Change,
                    placeRight(RestoreRightsKey, QStringLiteral("Восстановление из копии")) >= Full);
    });
}

void TOptionsFM::applyRights(bool editable, bool mayRestore)
{
    // Both flags must be stored before UpdateDataButtons is called below, since it works from them
    // and not from the arguments.
    m_editable = editable;
    m_mayRestore = mayRestore;
    for (const NumberingKey &k : kNumbering)
        (this->*k.editor)->setReadOnly(!editable);
    for (QLineEdit *e : {edVal1, edVal2, edVal3})
        e->setReadOnly(!editable);
    actOK->setEnabled(editable);
    UpdateDataButtons();
}

void TOptionsFM::UpdateDataButtons()
{
    // Backup and restore share this condition, so a running backup blocks both buttons. Call this
    // again after anything that changes the flags or the backup state.
    const bool idle = DataDM && DataDM->canBackup() && !DataDM->isBackupRunning();
    btnBackup->setEnabled(m_editable && idle);
    btnRestore->setEnabled(m_mayRestore && idle);
}

void TOptionsFM::actBackupExecute()
{
    // StartBackup stands last so that nothing is started without the right. When it returns false
    // the label keeps its text; when it returns true, backupFinished later replaces the text set
    // below.
    if (!DataDM || !m_editable || !DataDM->StartBackup())
        return;
    lblBackup->setText(QStringLiteral("Создается резервная копия…"));
    UpdateDataButtons();
}

void TOptionsFM::actRestoreExecute()
{
    if (!DataDM || !m_mayRestore)
        return;
    const QString file =
        quill::ui::chooseOpenPath(this, QStringLiteral("Восстановить из копии"), DataDM->BackupFolder,
                                  QStringLiteral("Резервные копии (*.fbk)"));
    if (file.isEmpty())
        return;
    QString question = QStringLiteral("Заменить базу данных копией %1?\r\nТекущая база данных будет "
                                      "сохранена в резервной копии.")
                           .arg(QDir::toNativeSeparators(file));
    if (DataDM->connection().server)
        question += QStringLiteral("\r\nНа других рабочих местах программа должна быть закрыта.");
    // The restore takes a while (the copy is checked, the current database kept first); the
    // window says so. The question comes once the copy has been checked, with what it holds.
    const QString before = lblBackup->text();
    lblBackup->setText(QStringLiteral("Восстановление базы данных из копии…"));
    btnBackup->setEnabled(false);
    btnRestore->setEnabled(false);
    // Override cursors form a stack. The callback pops this one so the question has a normal
    // pointer and pushes it again before returning, so the single pop after the restore balances
    // however often the callback ran.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool restored = DataDM->RestoreFromBackup(file, [&](const QString &facts) {
        QGuiApplication::restoreOverrideCursor();
        const bool yes = quill::ui::askOkCancel(this, QStringLiteral("Подтверждение"),
                                                question + QStringLiteral("\r\n\r\nВ копии:\r\n") + facts);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        return yes;
    });
    QGuiApplication::restoreOverrideCursor();
    // Puts the earlier note back for a declined or failed restore; a successful one overwrites it
    // below.
    lblBackup->setText(before);
    if (restored) {
        // Read again first: in server mode that sets the label's own note, which this replaces.
        ReadConfig();
        lblBackup->setText(
            QStringLiteral("База данных восстановлена из копии %1").arg(QFileInfo(file).fileName()));
    }
    // The buttons were switched off by hand above, so they are worked out again on every outcome,
    // not just after a success.
    UpdateDataButtons();
}

void TOptionsFM::actOKExecute()
{
    if (!DataDM || !m_editable)
        return;
    // The keys are stored in table order and the first exception ends the loop: if ORDERSNUM
    // fails, ORDERSPOSTFIX is not attempted. The guard's result then decides whether the
    // confirmation is taken back with mrNone.
    const bool saved = quill::errors::guard([this] {
        for (const NumberingKey &k : kNumbering)
            DataDM->SetConfigString(QString::fromUtf16(k.key), (this->*k.editor)->text());
    });
    if (!saved)
        SetModalResult(mrNone);
}

void TOptionsFM::FormClose()
{
    // Only a confirmed dialog changes the texts, and only where the role may change options.
    if (result() != QDialog::Accepted || !m_editable)
        return;
    // Same order as m_source, so index 0 pairs edVal1 with the first editor passed to the
    // constructor. Those editors belong to the caller and must still exist when the dialog
    // finishes.
    const QLineEdit *own[] = {edVal1, edVal2, edVal3};
    for (int i = 0; i < 3; ++i)
        if (m_source[i])
            m_source[i]->setText(own[i]->text());
}
