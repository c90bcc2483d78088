#pragma once

#include <QDialog>
#include <QVariant>

class QAction;
class QPushButton;
class QTableWidget;
class TGridFrame;

namespace quill::ui {
class LookupCombo;
}

// "Объединить…" of the customer and vehicle lists: two records of one customer or one vehicle
// made one. The user picks the record to keep ("Оставить", the list's current record to begin
// with) and its duplicate ("Дубликат"), or a pair of "Возможные дубликаты" (the pairs the
// database knows: customers sharing a phone number, vehicles of one plate kept from before
// plates were unique; Enter or a double click takes the pair). Both are shown side by side,
// field by field, with what names them (orders, payments, vehicles). "Объединить" asks
// "Объединить: «…» будет удалён, его заказы, платежи и автомобили перейдут к «…». Продолжить?"
// and only on "Да" merges them in the database (spCustMerge, spAutoMerge: every reference
// moved, the kept record's empty values filled from the duplicate, the duplicate deleted, in
// one statement). The command needs the right "Объединение записей" (MergeFM.Merge,
// "Изменение" or more); the database checks it as well.
class TMergeFM : public QDialog
{
    Q_OBJECT
public:
    enum class Kind
    {
        Customers,
        Vehicles
    };
    TMergeFM(Kind kind, const QVariant &keepId, QWidget *parent = nullptr);

    static const QString RightsKey; // "MergeFM.Merge"
    // Whether the logged-in role may merge records.
    static bool mayMerge();

    Kind kind() const { return m_kind; }
    quill::ui::LookupCombo *lcbKeep = nullptr;
    quill::ui::LookupCombo *lcbDrop = nullptr;
    QTableWidget *twCompare = nullptr;
    QTableWidget *twDuplicates = nullptr;
    QPushButton *btnMerge = nullptr;
    QPushButton *btnClose = nullptr;

    // The pair chosen in the list of possible duplicates, row by row.
    void takeDuplicate(int row);
    // After the question: the merge stored, the lists read again. False when it was not
    // asked for, declined or refused.
    bool Merge();
    // How many merges the dialog has stored (the list refreshes after it when any).
    int mergedCount() const { return m_merged; }

protected:
    // Enter on a possible duplicate takes the pair.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillCompare();
    void loadDuplicates();
    QString describe(const QVariant &id) const;

    Kind m_kind;
    int m_merged = 0;
};

// "Объединить…" in the list frame's menu: the merge dialog with the frame's current record to
// keep; the list is read again after a merge. Enabled for a role with the right.
QAction *addMergeCommand(TGridFrame *frame, TMergeFM::Kind kind);
