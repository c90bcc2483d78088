/*
 * Obtains the database server's password and keeps track of what became of it. ServerPassword::ask
 * tries the password held for this run, then PasswordStore, then the TPasswordFM dialog. The
 * outcome of the login attempt is then reported through checked, which saves a typed password if
 * that was asked for, or drops a refused one so that the next ask can get as far as the dialog.
 */
#include "uPasswordFM.h"

#include "uErrorDisplay.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPasswordFM::TPasswordFM(const TConnectionSettings &settings, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PasswordFM"));
    setWindowTitle(QStringLiteral("Подключение к серверу"));
    auto *layout = new QVBoxLayout(this);
    auto *lead = new QLabel(QStringLiteral("База данных «%1» на сервере %2:%3")
                                .arg(settings.database, settings.host)
                                .arg(settings.port),
                            this);
    lead->setWordWrap(true);
    layout->addWidget(lead);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Пользователь:"), new QLabel(settings.user, this));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Пароль:"), edPassword);
    layout->addLayout(form);
    cbRemember = new QCheckBox(QStringLiteral("Запомнить"), this);
    cbRemember->setObjectName(QStringLiteral("cbRemember"));
    layout->addWidget(cbRemember);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

QString TPasswordFM::password() const
{
    return edPassword->text();
}

bool TPasswordFM::remember() const
{
    return cbRemember->isChecked();
}

std::optional<QString> ServerPassword::ask(const TConnectionSettings &settings)
{
    if (m_password)
        return m_password;
    // A stored password is returned without being kept in m_password, so a repeated ask reads the
    // store again; m_fromStore tells checked where it came from.
    if (auto stored = PasswordStore::load(settings.secretKey())) {
        m_fromStore = true;
        return stored;
    }
    TPasswordFM dialog(settings);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Only noted here: saving waits for checked, so a password the server refuses is not written
    // to the store.
    m_remember = dialog.remember();
    m_fromStore = false;
    m_password = dialog.password();
    return m_password;
}

void ServerPassword::checked(const TConnectionSettings &settings, bool accepted)
{
    if (!accepted) {
        // Without this the next ask would load the same refused password again instead of showing
        // the dialog.
        if (m_fromStore)
            PasswordStore::forget(settings.secretKey());
        m_password.reset();
        m_fromStore = false;
        return;
    }
    // A password that came from the store is not written back. A failed save does not undo the
    // login; the user is only told.
    if (m_remember && m_password && !m_fromStore && !PasswordStore::save(settings.secretKey(), *m_password))
        quill::errors::showError(
            QStringLiteral("Не удалось сохранить пароль в хранилище паролей рабочего стола: "
                           "при следующем запуске он будет запрошен снова."));
    m_remember = false;
}
