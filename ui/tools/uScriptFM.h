#pragma once

#include "uBaseForm.h"

#include <memory>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace quill {
class Dataset;
}
namespace quill::ui {
class GridModel;
class GridView;
} // namespace quill::ui

// The maintenance console of debug mode. Page 1 shows and saves the two override scripts
// beside the program (script_tab.txt, script_proc.txt) that a new database is built from
// instead of the carried ones; page 2 (shown first) runs one statement typed into Memo1 on
// the shared connection and transaction and shows a select's rows in grScript, with exactly
// the result's columns.
//
// Saving an empty (or blank) editor deletes the override file: an empty file would build the
// next database with nothing in it. A file that cannot be written or deleted is reported
// naming the folder; the editor keeps its text either way.
// A statement that fails is reported with the engine's text and leaves the grid and the
// transaction as they were; one that changes data is committed (retaining) like every other
// change; transaction control (COMMIT, ROLLBACK, SET TRANSACTION, SAVEPOINT) is refused, since
// it would end the transaction every window shares. Enter in Memo1 runs the statement.
//
// The console writes to the database and beside the program: it is a place of its own
// (ScriptFM.Script) that needs full access. Without it the editors are read-only and neither
// a statement runs nor a script is saved. The right is read when the window is shown and
// again at every change of user.
class TScriptFM : public TfmBase
{
    Q_OBJECT
public:
    explicit TScriptFM(TChildHost *AMainFormHandle = nullptr, QWidget *parent = nullptr);
    ~TScriptFM() override;

    QString Path; // the folder beside the program, with its final separator

    QTabWidget *PageControl1 = nullptr;
    QGroupBox *gbTables = nullptr;
    QPlainTextEdit *mTables = nullptr;
    QPushButton *cxButton1 = nullptr; // save the tables script
    QGroupBox *gbProcedures = nullptr;
    QPlainTextEdit *mProcedures = nullptr;
    QPushButton *cxButton2 = nullptr; // save the procedures script
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *Button1 = nullptr; // "Run Script"
    quill::ui::GridView *grScript = nullptr;
    quill::Dataset *pScript() const { return m_dataset.get(); }
    quill::ui::GridModel *scriptModel() const { return m_model; }

    static QString TablesFile() { return QStringLiteral("script_tab.txt"); }
    static QString ProceduresFile() { return QStringLiteral("script_proc.txt"); }

    // Writes text to Path + fileName, or deletes that file when the text is blank. True when
    // done; otherwise the failure has been shown.
    bool SaveScript(const QString &fileName, const QString &text);

    static const QString RightsKey; // "ScriptFM.Script"
    bool mayWrite() const { return m_mayWrite; }

public slots:
    void cxButton1Click();
    void cxButton2Click();
    void Button1Click();

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runStatement(const QString &sql);
    void applyRights();
    bool m_mayWrite = false;

    std::unique_ptr<quill::Dataset> m_dataset;
    quill::ui::GridModel *m_model = nullptr;
};
