/*
 * Runs a modal options dialog that edits two sets of values with different homes. The numbering
 * fields are loaded from and saved to the configuration through DataDM, while the three currency
 * fields mirror line edits handed in by the caller. FormShow fills both sets and unlocks numbering
 * only after the rights check, actOKExecute stores numbering, and FormClose copies the currency
 * texts back to the caller's edits.
 */
#include "uOptionsFM.h"

#include "ToolRights.h"
#include "ValueText.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

const QString TOptionsFM::RightsKey = QStringLiteral("OptionsFM.Options");

namespace {

struct NumberingKey
{
    // A pointer to member, so one static table serves every dialog instance; it is resolved with
    // this->*k.editor.
    QLineEdit *TOptionsFM::*editor;
    const char16_t *key;
};

// Loading, locking and saving all loop over this table, so a new row joins all three, provided the
// constructor creates its editor. edDBCreate is left out because it is only displayed.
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
    resize(420, 330);
    auto *layout = new QVBoxLayout(pnlMain);

    gbNumbering = new QGroupBox(QStringLiteral("Нумерация"), pnlMain);
    gbNumbering->setObjectName(QStringLiteral("gbNumbering"));
    auto *form = new QFormLayout(gbNumbering);
    // The edit is taken by reference to the pointer, so the call sets the member itself.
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
    for (auto [edit, text] : {std::pair{&edVal1, u"р."}, {&edVal2, u"руб."}, {&edVal3, u"коп."}}) {
        *edit = new QLineEdit(QString::fromUtf16(text), gbCurrency);
        (*edit)->setObjectName(QStringLiteral("edVal") + QString::number(i++));
        row->addWidget(*edit);
    }
    layout->addWidget(gbCurrency);
    layout->addStretch(1);

    connect(actOK, &QAction::triggered, this, &TOptionsFM::actOKExecute);
    // QDialog emits finished for accept and reject alike, so FormClose runs either way.
    connect(this, &QDialog::finished, this, &TOptionsFM::FormClose);
}

// Converts a day count from 1899-12-30 00:00, with the fraction as time of day. The cast truncates
// toward zero, so half a millisecond is added away from zero to round: 1.5 gives 1899-12-31 12:00,
// and -0.25 gives 1899-12-29 18:00.
QDateTime TOptionsFM::FromDays(double days)
{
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
    for (const NumberingKey &k : kNumbering)
        (this->*k.editor)->setReadOnly(true);
    // OK stays disabled if there is no data module or the guarded block stops early.
    actOK->setEnabled(false);
    quill::errors::guard([this] {
        if (!DataDM)
            return;
        DataDM->tConfig().close();
        DataDM->tConfig().open();
        for (const NumberingKey &k : kNumbering)
            (this->*k.editor)->setText(DataDM->GetConfigString(QString::fromUtf16(k.key)));
        bool ok = false;
        double days = DataDM->GetConfigString(QStringLiteral("CREATE_DB")).trimmed().toDouble(&ok);
        // Missing or non-numeric text counts as day 0 and shows as 1899-12-30.
        if (!ok)
            days = 0;
        edDBCreate->setText(FromDays(days).toString(QString::fromUtf16(quill::kDateTimeFormat)));
        const bool editable = quill::tools::roleRight(RightsKey, QStringLiteral("Параметры программы")) >=
                              quill::tools::kEditRight;
        for (const NumberingKey &k : kNumbering)
            (this->*k.editor)->setReadOnly(!editable);
        actOK->setEnabled(editable);
    });
}

void TOptionsFM::actOKExecute()
{
    if (!DataDM)
        return;
    // Keys are written in table order; an exception at one skips those after it.
    const bool saved = quill::errors::guard([this] {
        for (const NumberingKey &k : kNumbering)
            DataDM->SetConfigString(QString::fromUtf16(k.key), (this->*k.editor)->text());
    });
    if (!saved)
        SetModalResult(mrNone);
}

void TOptionsFM::FormClose()
{
    const QLineEdit *own[] = {edVal1, edVal2, edVal3};
    // A null source is skipped, as in FormShow.
    for (int i = 0; i < 3; ++i)
        if (m_source[i])
            m_source[i]->setText(own[i]->text());
}
