#pragma once

#include "uDialogForm.h"

class QComboBox;
class QLabel;
class QLineEdit;

// The login dialog: the user picks a name from the active users and types the password.
// Created once at start-up and reused for every change of user; only a confirmed login
// writes the current-user values.
class TLoginFM : public TfmDialog
{
    Q_OBJECT
public:
    explicit TLoginFM(QWidget *AMainFormHandle = nullptr);

    QLabel *lbUserName = nullptr;
    QComboBox *cxUserName = nullptr; // item data: the user's ID
    QLabel *lbPassword = nullptr;
    QLineEdit *cxPassword = nullptr;
    QLabel *cxMessage = nullptr; // "Неверный пароль"

    // Selects a user by ID; false when the list does not hold it.
    bool selectUser(int id);

protected:
    void FormShow() override;

private:
    void actOKExecute();
    void cxUserNameChanged();
    QString storedPassword(int id) const;
};
