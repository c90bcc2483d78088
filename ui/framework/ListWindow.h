#pragma once

#include "FilterParams.h"
#include "uBaseForm.h"

#include <QString>

#include <functional>

class QGroupBox;
class TCustomDictFM;
class TGridFrame;

namespace quill::ui {

class GridView;

// What a plain list window is: one grid frame over a shared dataset of the data module, the
// procedure family it edits through, the texts it shows and the card it opens.
struct ListWindowSpec
{
    enum class Card
    {
        Generated, // a TDictFM: one label and one editor per grid column
        Designed,  // a card of the window's own (a TComplexFM or TDictFM descendant) that designedCard builds
    };
    using CardFactory =
        std::function<TCustomDictFM *(GridView *view, const QString &editProc, const QString &frameName)>;

    QString formName;   // the window's object name, the first half of the frame's rights key
    QString frameName;  // "frm" + entity: the second half
    QString dataset;    // the data module's dataset the frame shows, "spDiscountsOpen"
    QString procName;   // the family stem, "spDiscounts"
    QString gridTitle;  // the frame's title, and its name in the rights list
    QString rightsName; // for a frame without a title: its name in the rights list
    QString addCaption;
    QString editCaption;
    QString delCaption; // the delete question; the frame's default one when empty
    Card card = Card::Generated;
    QString editProc;         // the card's Edit procedure, "spDiscountsEdit"
    CardFactory designedCard; // with Card::Designed
    bool filterBox = false; // a "Параметры выбора" box above the frame (hidden until it has editors)
};

// A descendant's designed card as a CardFactory: new T(view, editProc, frameName).
template <class T> ListWindowSpec::CardFactory designedCard()
{
    return [](GridView *view, const QString &editProc, const QString &frameName) -> TCustomDictFM * {
        return new T(view, editProc, frameName);
    };
}

// A frame as spec describes it: named frameName, titled gridTitle, showing the data module's
// dataset (a name the data module does not know throws, see sharedDataset). wireFrame (for FormCreate) gives
// it the procedure family, the texts and the card factory. Windows with several frames describe each by a
// spec (formName is the window's).
TGridFrame *createFrame(QWidget *parent, const ListWindowSpec &spec);
void wireFrame(TGridFrame *frame, const ListWindowSpec &spec);

// A list window built from its description: the optional filter box, the frame bound to the
// dataset and wired in FormCreate, a refresh each time the window is shown. Plain filters are
// rows of filters(): they call FilterChange and fill the parameters, their text editors hold
// what the parameters do (filter::Table::limitLengths), and the filter delay refreshes the
// frame. A window with special rules sets the frame's FillParameters after
// FormCreate, calling filters().fill itself.
class ListWindow : public TfmBase
{
    Q_OBJECT
public:
    ListWindow(TChildHost *AMainFormHandle, ListWindowSpec spec);

    const ListWindowSpec &spec() const { return m_spec; }
    TGridFrame *frame() const { return m_frame; }
    QGroupBox *filterBox() const { return m_filterBox; }
    const filter::Table &filters() const { return m_filters; }

protected:
    // Binds the table's editors (children of filterBox(), usually); call before FormCreate
    // runs, that is from the descendant's constructor.
    void setFilters(filter::Table table);

    void FormCreate() override;
    void FormShow() override;
    void tmrFilterTimer() override;

private:
    ListWindowSpec m_spec;
    filter::Table m_filters;
    QGroupBox *m_filterBox = nullptr;
    TGridFrame *m_frame = nullptr;
};

} // namespace quill::ui
