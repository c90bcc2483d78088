/*
 * Edits the two override scripts as files and runs single statements against the shared database,
 * showing selected rows in a grid. m_mayWrite guards both: applyRights sets it on show and on a
 * change of user, and SaveScript and runStatement test it themselves. A run builds a fresh dataset
 * and model and swaps them in only after the statement succeeded. The model refers to the dataset,
 * so wherever both are released the model must go first.
 */
#include "uScriptFM.h"

#include "Database.h"
#include "Dataset.h"
#include "DbError.h"
#include "GridModel.h"
#include "GridView.h"
#include "Rights.h"
#include "ScriptRunner.h"
#include "Statement.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

const QString TScriptFM::RightsKey = QStringLiteral("ScriptFM.Script");

namespace {

const QString kNoRight = QStringLiteral("Вашей роли не разрешено выполнять запросы и сохранять скрипты.");

constexpr int kFirstRows = 200; // fetched at once; the model fetches the rest

// The folder beside the program, with its final separator; empty without a data module.
QString programPath()
{
    const QString folder = DataDM ? DataDM->programFolder() : QString();
    // The added separator lets callers join with Path + name: "/opt/shop" becomes "/opt/shop/". An
    // unknown folder stays empty instead of turning into "/", and SaveScript relies on that
    // emptiness to refuse the save.
    return folder.isEmpty() ? QString() : QDir(folder).absolutePath() + u'/';
}

} // namespace

TScriptFM::TScriptFM(TChildHost *AMainFormHandle, QWidget *parent) : TfmBase(AMainFormHandle, parent)
{
    setObjectName(QStringLiteral("ScriptFM"));
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(pnlMain);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    auto *page1 = new QSplitter(Qt::Horizontal, PageControl1);
    page1->setObjectName(QStringLiteral("TabSheet1"));
    // Builds one script column and hands its widgets back through the pointer references, so both
    // boxes are alike and differ only in names and title.
    auto scriptBox = [page1](QGroupBox *&box, QPlainTextEdit *&edit, QPushButton *&save, const char *boxName,
                             const char *editName, const char *buttonName, const QString &title) {
        box = new QGroupBox(title, page1);
        box->setObjectName(QString::fromLatin1(boxName));
        auto *column = new QVBoxLayout(box);
        edit = new QPlainTextEdit(box);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        save = new QPushButton(QStringLiteral("Save"), box);
        save->setObjectName(QString::fromLatin1(buttonName));
        column->addWidget(edit);
        column->addWidget(save, 0, Qt::AlignLeft);
        page1->addWidget(box);
    };
    scriptBox(gbTables, mTables, cxButton1, "gbTables", "mTables", "cxButton1", QStringLiteral("Tables"));
    scriptBox(gbProcedures, mProcedures, cxButton2, "gbProcedures", "mProcedures", "cxButton2",
              QStringLiteral("Procedures"));
    PageControl1->addTab(page1, QStringLiteral("TabSheet1"));

    auto *page2 = new QSplitter(Qt::Horizontal, PageControl1);
    page2->setObjectName(QStringLiteral("TabSheet2"));
    auto *left = new QWidget(page2);
    auto *leftColumn = new QVBoxLayout(left);
    Memo1 = new QPlainTextEdit(left);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Lets eventFilter see the key presses of Memo1 before the editor turns Enter into a new line.
    Memo1->installEventFilter(this);
    Button1 = new QPushButton(QStringLiteral("Run Script"), left);
    Button1->setObjectName(QStringLiteral("Button1"));
    leftColumn->addWidget(Memo1);
    leftColumn->addWidget(Button1, 0, Qt::AlignLeft);
    grScript = new quill::ui::GridView(page2);
    grScript->setObjectName(QStringLiteral("grScript"));
    grScript->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    page2->addWidget(left);
    page2->addWidget(grScript);
    PageControl1->addTab(page2, QStringLiteral("TabSheet2"));
    PageControl1->setCurrentIndex(1);

    Path = programPath();
    connect(cxButton1, &QPushButton::clicked, this, &TScriptFM::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &TScriptFM::cxButton2Click);
    connect(Button1, &QPushButton::clicked, this, &TScriptFM::Button1Click);
    // The guard sits inside the slot so that an error while reading the right is dealt with there
    // and does not travel out through the signal.
    connect(&quill::ui::rights::announcer(), &quill::ui::rights::Announcer::userChanged, this,
            [this] { quill::errors::guard([this] { applyRights(); }); });
}

void TScriptFM::applyRights()
{
    // If placeRight throws, the lines that update the controls are skipped and they keep their
    // earlier state, but this flag is already false, so saving and running are refused regardless.
    m_mayWrite = false; // until the right is known
    m_mayWrite = quill::ui::rights::placeRight(RightsKey, QStringLiteral("Скрипты и настройка БД")) >=
                 quill::ui::rights::Full;
    for (QPushButton *b : {Button1, cxButton1, cxButton2})
        b->setEnabled(m_mayWrite);
    for (QPlainTextEdit *e : {Memo1, mTables, mProcedures})
        e->setReadOnly(!m_mayWrite);
}

TScriptFM::~TScriptFM()
{
    // The model refers to the dataset: it goes first.
    delete m_model;
    m_model = nullptr;
}

void TScriptFM::FormShow()
{
    TfmBase::FormShow();
    quill::errors::guard([this] { applyRights(); });
    // Gives the tables box at least 40 percent of the main window's width, 400 for a width of
    // 1000. Without a parent window main is null and the minimum is left alone.
    if (auto *main = window()->parentWidget() ? window()->parentWidget()->window() : nullptr)
        gbTables->setMinimumWidth(main->width() * 40 / 100);
    Path = programPath();
    // Each show loads the files again, replacing unsaved text in an editor whose file exists and
    // can be opened. Where there is no file, the editor keeps what it holds.
    for (auto [edit, name] : {std::pair{mTables, TablesFile()}, {mProcedures, ProceduresFile()}}) {
        QFile f(Path + name);
        if (f.exists() && f.open(QIODevice::ReadOnly))
            edit->setPlainText(quill::ScriptRunner::decodeFile(f.readAll()));
    }
}

bool TScriptFM::SaveScript(const QString &fileName, const QString &text)
{
    // Tested here and not just by the disabled buttons, since this method is public and can be
    // called directly.
    if (!m_mayWrite) {
        quill::errors::showError(kNoRight);
        return false;
    }
    if (Path.isEmpty()) {
        quill::errors::showError(
            QStringLiteral("Не удалось сохранить файл %1: не известна папка программы.").arg(fileName));
        return false;
    }
    const QString path = Path + fileName;
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    // Text made only of spaces or line breaks counts as blank too. A file that is already absent
    // is a success, so saving a blank editor twice returns true both times.
    if (text.trimmed().isEmpty()) {
        // No file means the carried script builds the next database.
        if (!QFileInfo::exists(path) || QFile::remove(path))
            return true;
        quill::errors::showError(QStringLiteral("Не удалось удалить файл %1: папка %2 недоступна для записи.")
                                     .arg(fileName, folder));
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place of the old one on commit. If
    // opening, writing or committing fails, the previous script therefore remains whole.
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0 && f.commit())
        return true;
    quill::errors::showError(QStringLiteral("Не удалось сохранить файл %1: папка %2 недоступна для записи.")
                                 .arg(fileName, folder));
    return false;
}

void TScriptFM::cxButton1Click()
{
    SaveScript(TablesFile(), mTables->toPlainText());
}

void TScriptFM::cxButton2Click()
{
    SaveScript(ProceduresFile(), mProcedures->toPlainText());
}

void TScriptFM::Button1Click()
{
    const QString sql = Memo1->toPlainText();
    // runStatement reports refusals and database errors by throwing; this guard is where they are
    // caught and shown.
    quill::errors::guard([&] { runStatement(sql); });
}

void TScriptFM::runStatement(const QString &sql)
{
    if (!DataDM || sql.trimmed().isEmpty())
        return;
    // Throws rather than showing the message itself, so the refusal takes the same path as an
    // engine error.
    if (!m_mayWrite)
        throw quill::DbError(quill::DbError::Kind::Usage, kNoRight, sql);
    quill::Database &db = DataDM->pFIBDatabaseMain;
    // Kept local until the swap at the end: if opening throws, the new dataset is freed here and
    // m_dataset with its grid stays untouched. It remains null for a statement that is not a
    // select.
    std::unique_ptr<quill::Dataset> result;
    {
        quill::Statement stmt(db, sql);
        // Checked before anything is run, so a refused statement has no effect on the shared
        // transaction.
        if (stmt.controlsTransaction())
            throw quill::DbError(quill::DbError::Kind::Usage,
                                 QStringLiteral("Управление транзакцией из консоли не выполняется: "
                                                "каждое изменение сохраняется само."),
                                 sql);
        if (!stmt.isSelect()) {
            db.run(stmt, {});
        } else {
            result = std::make_unique<quill::Dataset>(db, QStringLiteral("pScript"), sql);
            // Fetches the first 200 rows at most; a select with 1000 rows leaves 800 for the model
            // to ask for later, which is why the dataset must live on beside it.
            result->open(kFirstRows);
        }
    }
    // Only a statement that ran replaces what the grid showed.
    auto *model = new quill::ui::GridModel(this);
    // After a statement that returns no rows this passes null and no columns are created, so the
    // rows of an earlier select do not stay on screen as if they were its result.
    model->setDataset(result.get());
    if (result)
        model->createColumns();
    grScript->setGridModel(model);
    // A maintenance query shows every column it asked for, keys included.
    for (int c = 0; c < model->columnCount(); ++c)
        grScript->setColumnHidden(c, false);
    // The order is fixed: the grid already has the new model, the old model goes next, and only
    // then does the assignment to m_dataset free the dataset the old model referred to.
    delete m_model;
    m_model = model;
    m_dataset = std::move(result);
}

bool TScriptFM::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Key_Enter is the one on the numeric keypad. Modifiers are not looked at, so Shift+Enter
        // runs the statement as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (Button1->isEnabled())
                Button1Click();
            // The key is consumed even while the button is disabled, so Enter does not insert a
            // line break in either case; pasted text can still have several lines.
            return true;
        }
    }
    return TfmBase::eventFilter(watched, event);
}
