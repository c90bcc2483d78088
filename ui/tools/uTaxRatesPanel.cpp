/*
 * Keeps a table of dated tax regimes and a row of editors that change it. Refresh copies the
 * dataset's rows into m_rows and fills the table from that copy in the same order, so a table
 * row's index is also its index in m_rows. Choosing a row carries it into the editors; save sends
 * the editors' values to the stored procedure, then calls Refresh. The regime box follows
 * choices() index for index, which regimeChanged, rowChosen and choice count on.
 */
#include "uTaxRatesPanel.h"

#include "Dataset.h"
#include "FbQuery.h"
#include "SharedData.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quill::ui {

namespace {

const QString kGeneral = u"ОСН"_s;
const QString kSimplified = u"УСН"_s;

// The choices of the regime box, in its order; the general one takes the rate of its editor.
const QList<TaxChoice> &choices()
{
    // Index 0 must stay the general regime, because regimeChanged enables the rate editor for that
    // index alone. Its 22.0 is not what gets saved: choice() puts the editor's value over it.
    static const QList<TaxChoice> list{
        {kGeneral, 22.0}, {kSimplified, QVariant()}, {kSimplified, 5.0}, {kSimplified, 7.0}};
    return list;
}

QString percent(double rate)
{
    // The shortest form drops needless zeros and the locale gives a decimal comma: 22.0 becomes
    // "22 %", 5.5 becomes "5,5 %".
    return QLocale(QLocale::Russian).toString(rate, 'g', QLocale::FloatingPointShortest) + u" %"_s;
}

} // namespace

QString regimeText(const QString &regime, const QVariant &rate)
{
    if (regime == kGeneral)
        return kGeneral;
    if (regime == kSimplified)
        return rate.isNull() ? u"УСН без НДС"_s : kSimplified + u' ' + percent(rate.toDouble());
    return regime;
}

QString vatRateText(const QVariant &rate)
{
    // Null and zero differ: a null rate reads as without VAT, a stored 0 as "0 %".
    return rate.isNull() ? u"Без НДС"_s : percent(rate.toDouble());
}

} // namespace quill::ui

using namespace quill::ui;

TTaxRatesPanel::TTaxRatesPanel(QWidget *parent) : QGroupBox(u"Налоги"_s, parent)
{
    setObjectName(u"gbTaxes"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    lblCurrent = new QLabel(this);
    lblCurrent->setObjectName(u"lblCurrent"_s);
    layout->addWidget(lblCurrent);

    tvRates = new QTableWidget(0, 3, this);
    tvRates->setObjectName(u"tvRates"_s);
    tvRates->setHorizontalHeaderLabels({u"С даты"_s, u"Система налогообложения"_s, u"НДС"_s});
    tvRates->horizontalHeader()->setStretchLastSection(true);
    tvRates->verticalHeader()->hide();
    tvRates->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvRates->setSelectionMode(QAbstractItemView::SingleSelection);
    tvRates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvRates->setColumnWidth(0, 100);
    tvRates->setColumnWidth(1, 190);
    tvRates->setFixedHeight(130);
    layout->addWidget(tvRates);

    auto *editors = new QHBoxLayout;
    deFrom = new QDateEdit(QDate::currentDate(), this);
    deFrom->setObjectName(u"deFrom"_s);
    deFrom->setCalendarPopup(true);
    deFrom->setDisplayFormat(u"dd.MM.yyyy"_s);
    cbRegime = new QComboBox(this);
    cbRegime->setObjectName(u"cbRegime"_s);
    for (const TaxChoice &c : choices())
        cbRegime->addItem(c.regime == u"ОСН" ? u"ОСН"_s : regimeText(c.regime, c.rate));
    seRate = new QDoubleSpinBox(this);
    seRate->setObjectName(u"seRate"_s);
    seRate->setRange(0, 99);
    seRate->setDecimals(1);
    seRate->setSuffix(u" %"_s);
    seRate->setValue(22);
    btnAdd = new QPushButton(u"Добавить"_s, this);
    btnAdd->setObjectName(u"btnAdd"_s);
    btnChange = new QPushButton(u"Изменить"_s, this);
    btnChange->setObjectName(u"btnChange"_s);
    editors->addWidget(new QLabel(u"с"_s, this));
    editors->addWidget(deFrom);
    editors->addWidget(cbRegime, 1);
    editors->addWidget(seRate);
    editors->addWidget(btnAdd);
    editors->addWidget(btnChange);
    layout->addLayout(editors);

    // Connected after the box is filled, so adding its items does not call regimeChanged; the call
    // at the end sets the rate editor's first state.
    connect(tvRates, &QTableWidget::itemSelectionChanged, this, [this] { rowChosen(); });
    connect(cbRegime, &QComboBox::currentIndexChanged, this, [this] { regimeChanged(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { save(true); });
    connect(btnChange, &QPushButton::clicked, this, [this] { save(false); });
    regimeChanged();
}

bool TTaxRatesPanel::Refresh()
{
    const int selected = tvRates->currentRow() >= 0 && tvRates->currentRow() < m_rows.size()
                             ? m_rows[tvRates->currentRow()].id
                             : 0;
    return quill::errors::guard([&] {
        quill::Dataset *ds = sharedDataset(u"spTaxRatesOpen");
        ds->open();
        // Closes the shared dataset even if reading a row throws. m_rows is emptied only after
        // open has returned, so an open that throws leaves the old rows and the table in step.
        const auto close = qScopeGuard([ds] { ds->close(); });
        m_rows.clear();
        for (int r = 0; r < ds->recordCount(); ++r)
            m_rows.append({ds->value(r, ds->fieldIndex(u"ID")).toInt(),
                           ds->value(r, ds->fieldIndex(u"FROM_DATE")).toDateTime().date(),
                           ds->value(r, ds->fieldIndex(u"REGIME")).toString(),
                           ds->value(r, ds->fieldIndex(u"RATE")),
                           ds->value(r, ds->fieldIndex(u"SYS_ROW_VER")).toInt()});
        // With the table's signals blocked, selectRow below does not run rowChosen, which would
        // overwrite the editors. That is why btnChange is set by hand at the end.
        const QSignalBlocker block(tvRates);
        tvRates->setRowCount(int(m_rows.size()));
        const QDate today = QDate::currentDate();
        const Row *current = nullptr;
        for (int r = 0; r < m_rows.size(); ++r) {
            const Row &row = m_rows[r];
            const QStringList cells{row.from.toString(u"dd.MM.yyyy"_s), regimeText(row.regime, row.rate),
                                    vatRateText(row.rate)};
            for (int c = 0; c < cells.size(); ++c)
                tvRates->setItem(r, c, new QTableWidgetItem(cells[c]));
            // The last row whose date has come wins, so the rows must arrive in ascending order of
            // date: with rows from 1 January, 1 March and 1 June and today in April, March is
            // current. The pointer reaches into m_rows, which must not change before the label is
            // set.
            if (row.from <= today)
                current = &row;
            if (row.id == selected)
                tvRates->selectRow(r);
        }
        lblCurrent->setText(current ? u"Сейчас: %1, НДС: %2"_s.arg(regimeText(current->regime, current->rate),
                                                                   vatRateText(current->rate))
                                    : u"Система налогообложения не задана"_s);
        btnChange->setEnabled(!m_readOnly && tvRates->currentRow() >= 0);
    });
}

void TTaxRatesPanel::setReadOnly(bool on)
{
    m_readOnly = on;
    // The loop enables all five alike; the steps after it narrow that, the rate to the general
    // regime and btnChange to a selected row, so they must come last.
    for (QWidget *w : std::initializer_list<QWidget *>{deFrom, cbRegime, seRate, btnAdd, btnChange})
        w->setEnabled(!on);
    if (!on)
        regimeChanged();
    btnChange->setEnabled(!on && tvRates->currentRow() >= 0);
}

void TTaxRatesPanel::rowChosen()
{
    const int r = tvRates->currentRow();
    btnChange->setEnabled(!m_readOnly && r >= 0);
    if (r < 0 || r >= m_rows.size())
        return;
    const Row &row = m_rows[r];
    deFrom->setDate(row.from);
    int index = 0;
    // The general regime matches by name alone, as its rate is free; a simplified row must agree
    // in its rate too. УСН at 7 % fails entry 1 on the null rate and entry 2 on 5, and takes index
    // 3.
    for (int i = 0; i < choices().size(); ++i)
        if (choices()[i].regime == row.regime &&
            (row.regime == u"ОСН" || choices()[i].rate.isNull() == row.rate.isNull()) &&
            (row.regime == u"ОСН" || row.rate.isNull() ||
             choices()[i].rate.toDouble() == row.rate.toDouble()))
            index = i;
    cbRegime->setCurrentIndex(index);
    if (row.regime == u"ОСН")
        seRate->setValue(row.rate.toDouble());
}

void TTaxRatesPanel::regimeChanged()
{
    // The simplified system's rates are the law's; the general one's is typed.
    seRate->setEnabled(!m_readOnly && cbRegime->currentIndex() == 0);
}

TaxChoice TTaxRatesPanel::choice() const
{
    TaxChoice c = choices().value(cbRegime->currentIndex());
    if (c.regime == u"ОСН")
        c.rate = seRate->value();
    return c;
}

void TTaxRatesPanel::save(bool asNew)
{
    const int r = tvRates->currentRow();
    if (m_readOnly || (!asNew && (r < 0 || r >= m_rows.size())))
        return;
    const TaxChoice c = choice();
    // A new row goes out with ID 0 and a null version, a changed one with the ID and version last
    // read. Both are taken before Refresh rebuilds m_rows.
    const QVariant id = asNew ? QVariant(0) : QVariant(m_rows[r].id);
    const QVariant version = asNew ? QVariant() : QVariant(m_rows[r].version);
    const bool saved = quill::errors::guard([&] {
        FbQuery q;
        q.ExecProc(u"spTaxRateEdit"_s,
                   {id, QDateTime(deFrom->date(), QTime(0, 0)), c.regime, c.rate, version});
    });
    // Runs after a failed save as well. The editors then keep what was typed, since the selection
    // step below is skipped.
    Refresh();
    // Signals are live again here, so a changed selection refills the editors through rowChosen.
    if (saved)
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].from == deFrom->date())
                tvRates->selectRow(i);
}
