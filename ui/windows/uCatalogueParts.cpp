/*
 * Builds the labelled filter editors that windows lay out in a row, and runs the lookups whose
 * lists can grow while a card is being edited. The filter builders hand back plain pointers, while
 * Qt's parent tree owns the widgets. CatalogueLookup does nothing until bind() has given it an
 * editor; after that both leaving the editor and settle() can end in addEntry(), and m_refused
 * carries the last rejected text from one to the other. The insert runs under
 * quill::errors::guard, whose result decides whether the text counts as added.
 */
#include "uCatalogueParts.h"

#include "Dataset.h"
#include "Editors.h"
#include "FbQuery.h"
#include "Rights.h"
#include "SharedData.h"
#include "ValueText.h"
#include "uCustomDictFM.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <tuple>

namespace quill::ui {

namespace {

QGroupBox *addGroup(QWidget *box, QHBoxLayout *row, const QString &title, QWidget *editor)
{
    auto *group = new QGroupBox(title, box);
    // The title stays readable however many groups share the row.
    group->setMinimumWidth(group->fontMetrics().horizontalAdvance(title) + 16);
    // The editors arrive here without a parent. The group takes them over, so they are destroyed
    // together with the filter box.
    editor->setParent(group);
    (new QHBoxLayout(group))->addWidget(editor);
    row->addWidget(group, 1);
    return group;
}

} // namespace

QLineEdit *addTextFilter(QWidget *box, QHBoxLayout *row, const QString &title, const QString &name)
{
    auto *editor = new QLineEdit;
    editor->setObjectName(name);
    addGroup(box, row, title, editor);
    return editor;
}

LookupCombo *addLookupFilter(QWidget *box, QHBoxLayout *row, const QString &title, const QString &name,
                             const QString &dataSource, const QString &field)
{
    auto *combo = new LookupCombo;
    combo->setObjectName(name);
    addGroup(box, row, title, combo);
    // Without a data module the combo stays unbound, but it still gets its name and its place in
    // the row.
    if (DataDM)
        combo->setLookup(lookupSourceAsRead(dataSource), field);
    // A list never read, or changed by another window since, is read when the user drops it
    // down.
    combo->BeforeDropDown = [dataSource] {
        if (DataDM)
            DataDM->lookupSource(dataSource);
    };
    return combo;
}

void chooseLookupText(LookupCombo *combo, const QString &text)
{
    // The hook is run by hand because nobody has dropped the list down yet, and an outdated list
    // could miss the text. If the read fails, the search goes on over whatever entries the combo
    // holds.
    if (combo->BeforeDropDown)
        quill::errors::guard(combo->BeforeDropDown);
    // Index 0 counts as no choice, just like -1. With the entries blank, "A", "B", the text "B"
    // gives index 2 and its key is set, while "C" gives -1 and the key is cleared.
    const int index = text.isEmpty() ? -1 : combo->findText(text, Qt::MatchExactly);
    combo->setKeyValue(index > 0 ? combo->itemData(index) : QVariant());
}

PeriodFilter addPeriodFilter(QWidget *box, QHBoxLayout *row)
{
    auto *group = new QGroupBox(QStringLiteral("За период"), box);
    group->setObjectName(QStringLiteral("gbPeriod"));
    auto *layout = new QHBoxLayout(group);
    PeriodFilter period;
    // Each tuple carries the address of a member of period, so the loop stores the new editor
    // straight into the result. The display format has to be set before the size hint is read,
    // because the hint depends on it.
    for (auto [editor, name, label] :
         {std::tuple{&period.deUp, "deUp", "С: "}, {&period.deTo, "deTo", " по : "}}) {
        layout->addWidget(new QLabel(QString::fromUtf8(label), group));
        *editor = new QDateTimeEdit(group);
        (*editor)->setObjectName(QString::fromLatin1(name));
        (*editor)->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        (*editor)->setCalendarPopup(true);
        (*editor)->setMinimumWidth((*editor)->sizeHint().width());
        layout->addWidget(*editor, 1);
    }
    // The stretch is twice that of a single filter, since this group holds two editors.
    row->addWidget(group, 2);
    return period;
}

QCheckBox *addDeletedFilter(QWidget *box, QHBoxLayout *row)
{
    auto *check = new QCheckBox(QStringLiteral("Удаленные"), box);
    check->setObjectName(QStringLiteral("cbDel"));
    row->addWidget(check);
    return check;
}

MaterialFilters::MaterialFilters(QWidget *box)
{
    auto *row = new QHBoxLayout(box);
    edMatName = addTextFilter(box, row, QStringLiteral("Наименование товара"), QStringLiteral("edMatName"));
    edCategory = addTextFilter(box, row, QStringLiteral("Категория товаров"), QStringLiteral("edCategory"));
    edArticul = addTextFilter(box, row, QStringLiteral("Артикул"), QStringLiteral("edArticul"));
    edScode = addTextFilter(box, row, QStringLiteral("Код товара"), QStringLiteral("edScode"));
}

// The table refers to the editors themselves, so it must not be used after the filter box is gone.
filter::Table MaterialFilters::table() const
{
    using filter::Pass;
    return {
        {edMatName, QStringLiteral("F_MATNAME"), Pass::Contains},
        {edCategory, QStringLiteral("F_CATEGORY"), Pass::Contains},
        {edArticul, QStringLiteral("F_ARTICUL"), Pass::Contains},
        {edScode, QStringLiteral("F_SCODE"), Pass::Contains},
    };
}

void CatalogueLookup::bind(TCustomDictFM *card, LookupCombo *combo, const QString &editProc,
                           const RightsPlace &place)
{
    m_card = card;
    m_combo = combo;
    m_editProc = editProc;
    m_place = place;
    // The card is the connection's context, so Qt drops the handler when the card is destroyed. A
    // second bind would connect a second handler, and one typed text would then be handled twice.
    if (m_combo)
        QObject::connect(m_combo, &LookupCombo::NewDisplayText, m_card, [this](const QString &text) {
            if (text != m_refused)
                addEntry(text);
        });
}

bool CatalogueLookup::settle()
{
    if (!m_combo || !m_combo->acceptsNewText())
        return true;
    const QString text = m_combo->currentText();
    if (text.isEmpty())
        return true;
    const int index = m_combo->findText(text, Qt::MatchExactly);
    // A match at index 0 is handled like no match. A text equal to m_refused gives false at once,
    // so the save is stopped without a second message.
    if (index <= 0)
        return text != m_refused && addEntry(text);
    // The keys are compared first so that an entry already chosen does not raise activated again.
    if (!quill::sameValue(m_combo->itemData(index), m_combo->keyValue()))
        emit m_combo->activated(index); // chosen as the user would
    return true;
}

bool CatalogueLookup::addEntry(const QString &text)
{
    // Adding takes what the add of the list's own frame takes: more than the change right.
    if (!m_place.key.isEmpty() &&
        quill::ui::rights::placeRight(m_place.key, m_place.name) <= quill::ui::rights::Change) {
        quill::errors::showError(
            QStringLiteral("«%1» не добавлено в справочник «%2»: для добавления нужно право "
                           "«Полный доступ»")
                .arg(text, m_place.name));
        m_refused = text;
        return false;
    }
    // The insert and the reopening of the list count as one step: an exception from either makes
    // the result false.
    const bool added = quill::errors::guard([&] {
        m_card->FIBQuery->ExecProc(m_editProc, {QVariant(), text});
        if (quill::Dataset *list = m_combo->lookupDataset()) {
            list->close();
            list->open();
        }
    });
    // Only one refused text is remembered, and a success forgets it. If "X" was refused and "Y" is
    // then added, typing "X" again sends it once more.
    m_refused = added ? QString() : text;
    return added;
}

} // namespace quill::ui
