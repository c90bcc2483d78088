#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace quill::ui {

class GridModel;
class GridView;

// The footer row under a grid: each summary (a sum or a count over one column) sits under its
// column and follows it when the column is moved, resized or hidden. The summaries are
// computed over every row the model holds and again whenever its rows or values change (rows
// appended at the end are only added to them), so they are complete once the background
// fetch has finished; recomputed() follows each pass.
//
// A sum of money reads "3 000,00 р.": the Russian number with two decimals, a space and the
// short currency text read at the moment of use (currencyText()). A value that is not a
// number counts as 0 in a sum; a count counts the rows whose value is not NULL.
class GridFooter : public QWidget
{
    Q_OBJECT
public:
    enum class Kind
    {
        Sum,
        Count,
    };

    GridFooter(GridView *view, QWidget *parent = nullptr);

    // Adds a summary under the column of field (any letter case) and shows the footer. The
    // column need not exist yet: the summary appears once the model has it.
    void addSummary(const QString &field, Kind kind = Kind::Sum);
    void clearSummaries();
    bool hasSummaries() const { return !m_items.isEmpty(); }

    // The value last computed; 0 for a summary that does not exist (nothing to add up).
    double value(const QString &field, Kind kind = Kind::Sum) const;
    // The text shown under the column, empty for a summary that does not exist.
    QString text(const QString &field, Kind kind = Kind::Sum) const;

    // The short currency text of the program's currency source (quill::documents::currencyTexts:
    // the main window's, "р." while there is none).
    static QString currencyText();

public slots:
    void recompute();

signals:
    void recomputed();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Item
    {
        QString field; // upper case
        Kind kind;
        double value = 0;
        QLabel *label = nullptr;
    };
    const Item *find(const QString &field, Kind kind) const;
    // Adds the model's rows first to last to the sums and shows them.
    void addRows(int first, int last);
    void place();

    GridView *m_view;
    QList<Item> m_items;
    int m_counted = 0; // the model's rows the sums hold: the first m_counted
};

} // namespace quill::ui
