/*
 * Runs the login dialog: FormShow fills the name list from the active users, cxUserNameChanged
 * fits the password box to the chosen one, and actOKExecute checks the entry and publishes the
 * result. The stored password digest is looked up by user ID in the dataset that FormShow opened,
 * both when a name is chosen and again on OK. A login leaves its result in the shared
 * CurrentUserID, CurrentUserName, CurrentRoleID and CurrentRoleName. A refusal changes none of
 * them and sets the modal result to mrNone.
 */
#include "uLoginFM.h"

#include "uDataDM.h"
#include "uErrorDisplay.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TLoginFM::TLoginFM(QWidget *AMainFormHandle) : TfmDialog(AMainFormHandle)
{
    setObjectName(QStringLiteral("LoginFM"));
    setWindowTitle(QStringLiteral("Вход в программу"));
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);

    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(16, 16, 16, 8);
    lbUserName = new QLabel(QStringLiteral("Имя пользователя"), pnlMain);
    lbUserName->setObjectName(QStringLiteral("lbUserName"));
    cxUserName = new QComboBox(pnlMain);
    cxUserName->setObjectName(QStringLiteral("cxUserName"));
    lbPassword = new QLabel(QStringLiteral("Пароль"), pnlMain);
    lbPassword->setObjectName(QStringLiteral("lbPassword"));
    cxPassword = new QLineEdit(pnlMain);
    cxPassword->setObjectName(QStringLiteral("cxPassword"));
    cxPassword->setEchoMode(QLineEdit::Password);
    // The property takes a character code; 42 is the asterisk, shown for each typed character.
    cxPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    cxMessage = new QLabel(QStringLiteral("Неверный пароль"), pnlMain);
    cxMessage->setObjectName(QStringLiteral("cxMessage"));
    cxMessage->setAlignment(Qt::AlignCenter);
    cxMessage->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    cxMessage->hide();
    lbUserName->setBuddy(cxUserName);
    lbPassword->setBuddy(cxPassword);
    layout->addWidget(lbUserName);
    layout->addWidget(cxUserName);
    layout->addSpacing(8);
    layout->addWidget(lbPassword);
    layout->addWidget(cxPassword);
    layout->addStretch(1);
    layout->addWidget(cxMessage);

    actOK->setText(QStringLiteral("Вход"));
    connect(actOK, &QAction::triggered, this, &TLoginFM::actOKExecute);
    connect(cxUserName, &QComboBox::currentIndexChanged, this, &TLoginFM::cxUserNameChanged);
    // textEdited comes from the user's typing only, not from setText or clear, so the first
    // keystroke after a refusal takes the message away.
    connect(cxPassword, &QLineEdit::textEdited, cxMessage, &QWidget::hide);

    setFixedSize(360, 260);
}

QString TLoginFM::storedPassword(int id) const
{
    // Reads the rows FormShow has opened and does not open the dataset itself, so FormShow has to
    // run before a lookup.
    quill::Dataset *users = DataDM->dataset(u"spUsersActiveSelect");
    const int idField = users->fieldIndex(u"ID");
    const int passwordField = users->fieldIndex(u"PASSWORD");
    for (int row = 0; row < users->recordCount(); ++row)
        if (users->value(row, idField).toInt() == id)
            return passwordField < 0 ? QString() : users->value(row, passwordField).toString();
    return {};
}

bool TLoginFM::selectUser(int id)
{
    // The search goes by the item data, the ID that FormShow attached to each name, so equal names
    // cannot be mixed up. When the ID is not found the selection stays as it was.
    const int index = cxUserName->findData(id);
    if (index < 0)
        return false;
    cxUserName->setCurrentIndex(index);
    return true;
}

void TLoginFM::FormShow()
{
    TfmDialog::FormShow();
    cxMessage->hide();
    cxPassword->clear();
    // Holds back currentIndexChanged until FormShow returns. Otherwise clear() and the first
    // addItem(), which selects row 0, would each run cxUserNameChanged on a half-filled list. The
    // handler is called once by hand below instead.
    const QSignalBlocker block(cxUserName);
    cxUserName->clear();
    quill::errors::guard([this] {
        quill::Dataset *users = DataDM->dataset(u"spUsersActiveSelect");
        // Reopened at every showing, because the dialog object is reused and the users may have
        // changed since the last login.
        users->close();
        users->open();
        const int idField = users->fieldIndex(u"ID");
        const int nameField = users->fieldIndex(u"USERNAME");
        for (int row = 0; row < users->recordCount(); ++row)
            cxUserName->addItem(users->value(row, nameField).toString(), users->value(row, idField).toInt());
    });
    // The current user is preselected on a change of user. At the first login, or when that user
    // is no longer in the list, the first name is taken; an empty list keeps index -1.
    if (!(CurrentUserID > 0 && selectUser(CurrentUserID)) && cxUserName->count() > 0)
        cxUserName->setCurrentIndex(0);
    cxUserNameChanged();
    // Comes after cxUserNameChanged, which may have moved the focus to the password box.
    cxUserName->setFocus();
}

void TLoginFM::cxUserNameChanged()
{
    // A refusal speaks of the user it was given for.
    cxMessage->hide();
    if (cxUserName->currentIndex() < 0)
        return;
    const QString stored = storedPassword(cxUserName->currentData().toInt());
    if (!stored.isEmpty()) {
        cxPassword->clear();
        cxPassword->setEchoMode(QLineEdit::Password);
        cxPassword->setEnabled(true);
        // The cursor moves on to the password only when the change was made in the name list
        // itself.
        if (cxUserName->hasFocus())
            cxPassword->setFocus();
    } else {
        // Normal echo keeps the notice readable instead of masking it, and the disabled box keeps
        // it from being edited. The notice is not a password: actOKExecute computes no digest when
        // none is stored.
        cxPassword->setEchoMode(QLineEdit::Normal);
        cxPassword->setText(QStringLiteral("Пароль не задан"));
        cxPassword->setEnabled(false);
    }
}

void TLoginFM::actOKExecute()
{
    // Without a selected user there is nobody to admit: the dialog stays as it is.
    if (cxUserName->currentIndex() < 0) {
        SetModalResult(mrNone);
        return;
    }
    const int id = cxUserName->currentData().toInt();
    const QString stored = storedPassword(id);
    // The digest of the typed text is compared, never the text itself, so the PASSWORD column has
    // to hold what TDataDM::MD5 produces.
    if (!stored.isEmpty() && TDataDM::MD5(cxPassword->text()) != stored) {
        SetModalResult(mrNone);
        cxMessage->show();
        return;
    }
    // A failed lookup admits nobody: the dialog stays open, the current user unchanged.
    const bool admitted = quill::errors::guard([this, id] {
        quill::Dataset *users = DataDM->dataset(u"spUsersOpen");
        users->close();
        users->open();
        int roleId = 0;
        if (users->locate(u"ID", id))
            roleId = users->value(u"ID_ROLE_LKP_ROLES_F_ROLENAME").toInt();
        quill::Dataset *roles = DataDM->dataset(u"spRolesOpen");
        roles->close();
        roles->open();
        QString roleName;
        if (roles->locate(u"ID", roleId))
            roleName = roles->value(u"ROLENAME").toString();
        // The shared values are written only after both lookups are through, so an error in either
        // cannot leave a new user paired with the old role.
        CurrentUserID = id;
        CurrentUserName = cxUserName->currentText();
        CurrentRoleID = roleId;
        CurrentRoleName = roleName;
    });
    if (!admitted)
        SetModalResult(mrNone);
}
