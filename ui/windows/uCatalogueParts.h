#pragma once

#include "FilterParams.h"

#include <QString>

class QCheckBox;
class QDateTimeEdit;
class QHBoxLayout;
class QLineEdit;
class QWidget;
class TCustomDictFM;

namespace quill::ui {

class LookupCombo;

// A labelled group of a filter box holding one editor named name, added to row with an equal
// share of its width.
QLineEdit *addTextFilter(QWidget *box, QHBoxLayout *row, const QString &title, const QString &name);
// The same with a lookup showing field over the data module's lookup list of the data source
// (DataDM::lookupSource), which no other window's filter narrows. The filter starts with no
// choice, so the list is taken as it was last read (a list of thousands of customers is not
// read again for a window that may never drop it down) and brought up to date when it drops
// down or when a choice is made for the user (chooseLookupText).
LookupCombo *addLookupFilter(QWidget *box, QHBoxLayout *row, const QString &title, const QString &name,
                             const QString &dataSource, const QString &field);

// Chooses the entry of the filter whose display text is text, the list brought up to date
// first; none when the list has no such entry.
void chooseLookupText(LookupCombo *combo, const QString &text);

// The period group "За период" of a journal: "С: " deUp " по : " deTo, dates without time
// (dd.MM.yyyy) with a calendar; the window sets them (TfmBase::SetJournalPeriod) when first shown.
struct PeriodFilter
{
    QDateTimeEdit *deUp = nullptr;
    QDateTimeEdit *deTo = nullptr;
};
PeriodFilter addPeriodFilter(QWidget *box, QHBoxLayout *row);
// The check box cbDel "Удаленные" of a list with soft deletion, at the end of row.
QCheckBox *addDeletedFilter(QWidget *box, QHBoxLayout *row);

// The material filters of the catalogue and the picker, in one row of box: "Наименование
// товара" (edMatName), "Категория товаров" (edCategory), "Артикул" (edArticul), "Код товара"
// (edScode); and their table, each "contains" (F_MATNAME, F_CATEGORY, F_ARTICUL, F_SCODE).
struct MaterialFilters
{
    QLineEdit *edMatName = nullptr;
    QLineEdit *edCategory = nullptr;
    QLineEdit *edArticul = nullptr;
    QLineEdit *edScode = nullptr;

    explicit MaterialFilters(QWidget *box);
    filter::Table table() const;
};

// The place of the rights list that guards a reference list (its frame's key and name,
// "AutoFM.frmMark", "Марка авто").
struct RightsPlace
{
    QString key;
    QString name;
};

// The editable lookup of a catalogue card that lets its list grow: leaving it with a text
// that matches no entry executes editProc (OLD_ID, name) through the card's query with OLD_ID
// NULL, whatever entry the editor held before, so a new entry is inserted and an existing one
// is never renamed. The list's dataset is then reopened and the editor resolves the typed text
// to the new entry. A refusal is shown by the error display and the list stays as it was.
// When a place guards the list, adding takes the right its frame's add takes (full access);
// without it the text is refused, in a message naming the list and the right.
class CatalogueLookup
{
public:
    CatalogueLookup() = default;
    CatalogueLookup(const CatalogueLookup &) = delete;
    CatalogueLookup &operator=(const CatalogueLookup &) = delete;

    // Binds the card's lookup editor once (combo nullptr: nothing is bound); the object lives
    // as long as the card.
    void bind(TCustomDictFM *card, LookupCombo *combo, const QString &editProc,
              const RightsPlace &place = {});

    LookupCombo *combo() const { return m_combo; }
    // What leaving the editor does, for a save while it still has the focus: a text that
    // matches no entry is added, a known text is chosen. False when the entry could not be
    // added (the save must not go on with the key the editor held before). A text once
    // refused is not sent again (neither here nor on leaving): its refusal has been shown.
    bool settle();

private:
    bool addEntry(const QString &text);

    TCustomDictFM *m_card = nullptr;
    LookupCombo *m_combo = nullptr;
    QString m_editProc;
    RightsPlace m_place;
    QString m_refused; // the last text refused, by the Edit procedure or for want of the right
};

} // namespace quill::ui
