#pragma once

#include <QDateTime>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <utility>

class QFrame;
class QDateTimeEdit;
class TfmBase;

// The work-order list filter one window hands to the order list through its host. Lookup
// filters are matched by their display text.
struct TFilterOrder
{
    QDateTime deUp; // period start
    QDateTime deTo; // period end
    QString OStateName;
    QString Num;
    QString Cust;
    QString Reg;
    QString Mark;
    QString Model;
};

// What a main window offers its list windows. The main window implements it; a list window
// keeps it as its MainFormHandle.
class TChildHost
{
public:
    virtual ~TChildHost() = default;
    // Puts a newly created list window into the multiple-document area, visible: at the
    // placement its class had when last closed, else maximised over the whole work area.
    virtual void AddChild(TfmBase *child) = 0;
    // The close message (WM_USER + 2): called synchronously from the child's FormClose, before
    // the child is destroyed; the main window removes the child's entry from its "Окна" menu.
    // The child itself identifies the entry.
    virtual void WMDestroyChild(TfmBase *child) = 0;
    // Opens (or brings to the front) the work-order list filtered as the record says. A host
    // without an order list does nothing.
    virtual void WMShowOrderAuto(const TFilterOrder &filter) { (void)filter; }
};

// The base of every list window: a multiple-document child of the main window (a plain
// top-level window when there is no main window, as in tests), freed when closed.
//
// Construction: always through Create<T>(), which runs the virtual FormCreate (a
// constructor cannot) and then hands the window to the main window (or shows it maximised).
//
// Filter delay: every filter change calls FilterChange, which only enables tmrFilter (100 ms,
// an enabled timer is not restarted), so a burst of changes gives one refresh 100 ms after
// the first of them; tmrFilterTimer disables the timer and the descendant refreshes.
class TfmBase : public QWidget
{
    Q_OBJECT
public:
    enum class CloseAction
    {
        Keep, // the window stays open
        Hide,
        Free,
        Minimize
    };

    explicit TfmBase(TChildHost *AMainFormHandle = nullptr, QWidget *parent = nullptr);
    ~TfmBase() override;

    template <class T, class... Args> static T *Create(TChildHost *AMainFormHandle, Args &&...args)
    {
        // A window whose making fails (a dataset it names is missing) goes with its failure.
        std::unique_ptr<T> made(new T(AMainFormHandle, std::forward<Args>(args)...));
        static_cast<TfmBase *>(made.get())->FormCreate();
        T *form = made.release();
        static_cast<TfmBase *>(form)->appear();
        return form;
    }

    // Journal period: deUp := now − 30 days, deTo := now, without the editors' change
    // signals firing (the refresh that follows is the only query). Journals and the cards
    // that hold a period of their own use it.
    static void SetJournalPeriod(QDateTimeEdit *deUp, QDateTimeEdit *deTo);

    TChildHost *MainFormHandle = nullptr;
    QFrame *pnlMain = nullptr;
    QTimer *tmrFilter = nullptr;

public slots:
    // Bound to the change signal of every filter editor.
    void FilterChange();

protected:
    // Does nothing; a descendant's FormCreate calls it first, then wires its frames.
    virtual void FormCreate();
    // Runs once, when the window is first shown. A minimise, a restore or a switch among the
    // child windows shows it again, and what the user set (period, filters) must survive.
    virtual void FormShow();
    // Disables tmrFilter; descendants call it first, then refresh their filtered frame.
    virtual void tmrFilterTimer();
    // The close protocol: tells the main window (WMDestroyChild), then frees the window.
    virtual void FormClose(CloseAction &Action);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void appear();
    bool m_formShown = false;
};
