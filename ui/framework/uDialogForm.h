#pragma once

#include "uBaseSingleForm.h"

class QAction;
class QPushButton;
class QTimer;

// A modal dialog with the button bar "Принять" / "Отмена" and Execute.
//
// Modal result, as the dialogs of the original toolkit have it: pressing a button first sets
// ModalResult to the button's result, then executes the button's action; any non-zero
// ModalResult (set by a button or by code) makes the dialog try to close once control is
// back in its event loop: FormCloseQuery may refuse, or set ModalResult to mrNone, and the
// dialog stays open. Esc and the window's close box press "Отмена".
class TfmDialog : public TfmBaseSingleForm
{
    Q_OBJECT
public:
    enum TModalResult
    {
        mrNone = 0,
        mrOk = 1,
        mrCancel = 2
    };

    explicit TfmDialog(QWidget *AMainFormHandle = nullptr);
    ~TfmDialog() override;

    // Picker dialogs store here the identifier of the chosen row.
    qint32 ID = 0;

    QFrame *Panel1 = nullptr;
    QPushButton *AdvGlowButton1 = nullptr; // actOK, the default button
    QPushButton *AdvGlowButton2 = nullptr; // actCancel
    QAction *actOK = nullptr;              // "Принять"; descendants bind actOKExecute
    QAction *actCancel = nullptr;          // "Отмена"
    QTimer *tmrFilter = nullptr;           // the filter delay (FormLook.h)

    // Shows the dialog modally; true exactly when it closed with mrOk.
    virtual bool Execute();

    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result);
    // As a click on AdvGlowButton1 / AdvGlowButton2 (nothing when its action is disabled).
    void ClickOK();
    void ClickCancel();

public slots:
    // Bound to the change signal of every filter editor of a dialog that has them.
    void FilterChange();

protected:
    virtual void FormCloseQuery(bool &CanClose);
    // Disables tmrFilter; descendants call it first, then refresh their filtered frame.
    virtual void tmrFilterTimer();
    void accept() override;
    void reject() override;

private:
    void closeCheck();
    void bindButton(QPushButton *button, QAction *action, int result);

    int m_modalResult = mrNone;
    bool m_closeQueued = false;
};
