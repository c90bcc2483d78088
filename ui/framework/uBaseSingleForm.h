#pragma once

#include <QDialog>

class QFrame;
class QScrollArea;
class QVBoxLayout;

// A free-standing top-level window, the base of TfmDialog. Created by its caller, which owns
// and frees it (no Qt parent: MainFormHandle only records the main window; dialogs pass
// nullptr).
class TfmBaseSingleForm : public QDialog
{
    Q_OBJECT
public:
    explicit TfmBaseSingleForm(QWidget *AMainFormHandle = nullptr);
    ~TfmBaseSingleForm() override;

    QFrame *pnlMain = nullptr;

protected:
    // Runs each time the window is shown, before it first paints.
    virtual void FormShow();
    void showEvent(QShowEvent *event) override;
    // A dialog larger than the screen's work area is shrunk to it and placed inside it.
    void fitIntoScreen();
    // The form's vertical layout: pnlMain, then whatever a descendant docks below it.
    QVBoxLayout *formLayout() const { return m_layout; }

private:
    QWidget *MainFormHandle = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QScrollArea *m_scroll = nullptr; // holds pnlMain once the form is too large for its screen
};
