#pragma once

#include <QFrame>
#include <QHash>
#include <QSet>
#include <QToolButton>
#include <QVariant>

#include <functional>

class QAction;
class QGroupBox;
class QMenu;
class QTimer;
class QToolBar;
class QUrl;
class TCustomDictFM;
class FbQuery;

namespace quill {
class Dataset;
}
namespace quill::ui {
class GridFooter;
class GridModel;
class GridView;

// The class name and message of the exception being handled ("quill::DbError …"), as the
// system's error texts name a failure. Called only inside a handler.
QString exceptionDescription();
} // namespace quill::ui

// Kept by every grid frame for its owner: the identifier of the row about to be edited.
struct TValues
{
    qint32 ID = 0;
};

// A button of the frame's toolbar, 40 × 40: shows its action (icon, caption as hint,
// enabled, visible). A click runs OnClick when an owner has rebound it, else executes the
// action.
class FrameButton : public QToolButton
{
    Q_OBJECT
public:
    explicit FrameButton(QWidget *parent = nullptr);
    void bindAction(QAction *action);
    QAction *boundAction() const { return m_action; }
    std::function<void()> OnClick;

private:
    QAction *m_action = nullptr;
};

// The one reusable list component. It shows the dataset it is bound to (setDataset) in a
// grid whose columns it creates itself from the result columns (the column-name protocol),
// and offers refresh, add, edit and delete over it through the procedure family ProcName.
//
// Actions run through alGridExecute first (registering the frame in the list of protected
// actions), then their handler; a disabled action does nothing. Each slot and each action runs
// its body under one error guard (quill::errors). The card of add and edit (DictFM) exists
// only while that operation runs.
//
// Rights (CheckStateAction, at every refresh and at every change of user): an action is
// enabled exactly while the owner leaves it enabled and the logged-in role's right on the
// frame reaches its level. The frame remembers which actions its rights took away, so a
// later role with more rights gets them back, while what the owner disabled stays disabled.
// A list the role may not view is emptied and says so. With the view right but not the edit
// one, a double click or Enter opens the card read-only. Frames inside a card opened read-only
// have at most the view right.
class TGridFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TGridFrame(QWidget *AOwner = nullptr);
    ~TGridFrame() override;

    // Set by the owning window.
    QString ProcName; // the family stem, "spCust": "Empty" and "Del" are appended
    TCustomDictFM *DictFM = nullptr;
    QString EditCaption;
    QString AddCaption;
    QString DelCaption; // the delete question; the default one when blank
    TValues Values;
    std::function<void(QObject *Sender)> InitValues; // during add, after the refresh
    qint32 NewID = 0;                                // the Empty procedure's row during an add
    std::function<void()> CreateDictFM;              // must construct the card into DictFM
    std::function<void(quill::Dataset &)> FillParameters;

    // Components.
    QGroupBox *gbGrid = nullptr; // its title is the list's title and the frame's name in the rights list
    quill::ui::GridView *GridView = nullptr;
    quill::ui::GridModel *Model = nullptr;
    // The footer row of sums and counts under the grid; hidden until a summary is added.
    quill::ui::GridFooter *Footer = nullptr;
    QToolBar *sToolBar1 = nullptr;
    FrameButton *ToolButton1 = nullptr; // refresh
    FrameButton *ToolButton2 = nullptr; // add
    FrameButton *ToolButton3 = nullptr; // edit
    FrameButton *ToolButton4 = nullptr; // delete
    QAction *actAdd = nullptr;
    QAction *actEdit = nullptr;
    QAction *actDel = nullptr;
    QAction *actRefresh = nullptr;
    QAction *actDblClick = nullptr;
    QMenu *pmMain = nullptr;
    QAction *miExcelExport = nullptr;
    FbQuery *Query = nullptr;

    // DS: the dataset shown (one of the data module's).
    void setDataset(quill::Dataset *dataset);
    quill::Dataset *dataset() const;

    // Replaces the handler an action runs after alGridExecute (the four actions have theirs;
    // actDblClick has none until an owner binds one).
    void setExecuteHandler(QAction *action, std::function<void()> handler);

    // In-place editing: the owner names the fields whose cells take edits (an empty list
    // switches it off). The cells are editable only while the frame's rights give it the edit
    // level (right > 2 on its action, the edit command's threshold), whether or not the owner
    // has disabled the edit command itself; like the actions, a refused right is never given
    // back during the frame's life. The grid then selects single cells: a double click, a
    // click on the current cell or F2 edits an editable cell in place; elsewhere the double
    // click and the keys run the frame's actions as always. Every edit is followed, from the
    // event loop, by cellEdited; the new value is in the dataset's row, not yet posted.
    void setInPlaceEdit(const QStringList &fields);
    bool inPlaceEditAllowed() const;
    // Whether the rights checked so far give this frame the edit level.
    bool editRight() const { return m_editRight; }

    void Test(QObject *Sender = nullptr);
    // Applies the logged-in role's rights to the actions and the in-place edit. An owner
    // disables its actions before the frame's first check.
    void CheckStateAction();
    // Whether the role may view the list (the refresh is not refused by the rights).
    bool viewRight() const { return !m_rightsOff.contains(actRefresh); }
    // Opens the card of the current row read-only; nothing when the owner gives no card.
    void ViewCard();
    QWidget *GetParentForm() const;
    // Parent form's name, ".", the frame's name: the rights key and the captions' section.
    QString RightsKey() const;
    // The frame's name in the rights list (what the users window shows): the name its owner
    // gave, else the title of gbGrid. An owner whose frame shows no title (a tab or the card
    // names the list) gives one. A frame without a name registers under its key only while
    // the list lacks its entry: its key never replaces the name an entry has.
    QString RightsName() const;
    void setRightsName(const QString &name) { m_rightsName = name; }
    // The captions of the section RightsKey() (key = field name). Its key "Hidden" lists,
    // comma-separated, the fields the list starts without: each is hidden when its column is
    // created, and the header's menu shows it again.
    void ReadColumnCaption();
    void WriteColumnCaption(QObject *Sender = nullptr);

    // Writes the whole grid (every row, the visible columns with their captions) to a new
    // workbook at path. Throws quill::documents::WorkbookError.
    void ExportToFile(const QString &path);
    // Where the export hands the file; QDesktopServices::openUrl unless replaced (tests).
    // When nothing opens it, the user is told the file's name and offered "Сохранить как…".
    using UrlOpener = std::function<bool(const QUrl &)>;
    static UrlOpener setUrlOpener(UrlOpener opener);
    // Opens a file or address with its associated program through that opener; false when
    // nothing opened it.
    static bool openUrl(const QUrl &url);

    // Fetched by a refresh of a hidden grid (a shown one fetches its screen); the model fetches the rest.
    static constexpr int kFirstRows = 200;
    // How long a shown grid's background fetch waits for its first paint (a covered window
    // may not paint): longer than any paint of a shown one takes, however loaded the machine.
    static constexpr int kPaintWaitMs = 2000;

public slots:
    void actRefreshExecute();
    void actAddExecute();
    void actEditExecute();
    void actDelExecute();
    void GridViewDblClick();
    void miExcelExportClick();

signals:
    void cellEdited(int row, int column);

protected:
    void alGridExecute(QAction *action);
    // The grid's keys: Insert adds, Delete deletes, Enter or F2 edits (or chooses, as a double
    // click does), F5 refreshes; each through its action, so rights hold.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void execute(QAction *action);
    // The bodies of the four actions; their slots and the actions run them under the guard.
    void refresh();
    void add();
    void edit();
    void del();
    void freeCard();
    // Builds the card through CreateDictFM when there is none, titles it and sets its mode;
    // false when the owner gives no card. Each use is paired with a CardGuard.
    bool prepareCard(const QString &caption, bool editMode);
    // Frees the card when the operation ends, however it ends.
    struct CardGuard
    {
        TGridFrame *frame;
        ~CardGuard() { frame->freeCard(); }
    };
    QAction *makeAction(const char *name, const QString &caption, int iconId);
    void applyInPlaceEdit();
    bool editsInPlace(const QModelIndex &index) const;
    // The ID of the frame's entry in spActionsOpen; the list is read again once when the key
    // is not found (the frame may have just registered). Null when there is none.
    QVariant actionID() const;
    // A new user: the rights again; a list refused before and viewable now is read, one the
    // new role may not view is emptied.
    void userChanged();
    // With the view right but not the edit one, over a row, when the owner offers a card.
    bool opensCardReadOnly() const;
    // Enter or a double click on a row: its card to edit, else to read, else the owner's
    // double-click action; false when none of them is offered.
    bool openRow();
    void refuseView();

    QString m_rightsName; // see RightsName
    QHash<QAction *, std::function<void()>> m_handlers;
    QStringList m_inPlaceFields;
    bool m_editRight = true;        // the in-place edit level, as the last check found it
    QSet<QAction *> m_rightsOff;    // the actions the rights disabled (the owner's stay as they are)
    int m_columnsRead = 0;          // the columns ReadColumnCaption has seen (they only accumulate)
    bool m_fetchAfterPaint = false; // the model's background fetch waits for the view's paint
    QTimer *m_paintWait = nullptr;  // ... or for this, from the last refresh
    void startFetchAfterPaint();
};
