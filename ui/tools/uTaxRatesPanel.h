#pragma once

#include <QDate>
#include <QGroupBox>
#include <QVariant>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace quill::ui {

// A regime as the shop chooses it: the general system with its rate, or the simplified one
// without VAT or at 5 or 7 %.
struct TaxChoice
{
    QString regime; // "ОСН" or "УСН", as TAXRATES keeps it
    QVariant rate;  // null: without VAT
};
// "ОСН", "УСН без НДС", "УСН 5 %"; "" for a row without a regime.
QString regimeText(const QString &regime, const QVariant &rate);
// "22 %", or "Без НДС".
QString vatRateText(const QVariant &rate);

} // namespace quill::ui

// "Налоги" of the requisites: the tax regime in force today and the rows of TAXRATES by the
// date from which each applies (spTaxRatesOpen). Under the list, the row's editors: the date,
// the regime ("ОСН", "УСН без НДС", "УСН 5 %", "УСН 7 %") and, for the general system, its
// rate. "Добавить" saves them as a new row, "Изменить" into the row selected (spTaxRateEdit);
// each saves at once and reads the list again. Order lines already stored keep their rates.
class TTaxRatesPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit TTaxRatesPanel(QWidget *parent = nullptr);

    // Reads the rows again; false when they could not be read (the error display said why).
    bool Refresh();
    void setReadOnly(bool on);

    QLabel *lblCurrent = nullptr;     // "Сейчас: ОСН, НДС 22 %"
    QTableWidget *tvRates = nullptr;  // С даты | Система налогообложения | НДС
    QDateEdit *deFrom = nullptr;      // the row's date
    QComboBox *cbRegime = nullptr;    // the regime
    QDoubleSpinBox *seRate = nullptr; // the general system's rate, %
    QPushButton *btnAdd = nullptr;    // "Добавить"
    QPushButton *btnChange = nullptr; // "Изменить"

private:
    struct Row
    {
        int id = 0;
        QDate from;
        QString regime;
        QVariant rate;
        int version = 0;
    };
    void rowChosen();
    void regimeChanged();
    void save(bool asNew);
    quill::ui::TaxChoice choice() const;

    QList<Row> m_rows;
    bool m_readOnly = false;
};
