#pragma once

#include "uConnectionSettings.h"

#include <QDialog>
#include <QString>

#include <optional>

class QCheckBox;
class QLineEdit;

// The password of the server's user, asked for at start: the typed text is never shown, and
// "Запомнить" keeps it in the desktop's secret store once the server has let it in.
class TPasswordFM : public QDialog
{
    Q_OBJECT
public:
    explicit TPasswordFM(const TConnectionSettings &settings, QWidget *parent = nullptr);

    QString password() const;
    bool remember() const;

    QLineEdit *edPassword = nullptr;
    QCheckBox *cbRemember = nullptr;
};

// The data module's password source in server mode: the password given for this run, else
// the one in the secret store, else the dialog. A password the server refused is forgotten.
class ServerPassword
{
public:
    std::optional<QString> ask(const TConnectionSettings &settings);
    void checked(const TConnectionSettings &settings, bool accepted);

private:
    std::optional<QString> m_password; // for this run only
    bool m_fromStore = false;
    bool m_remember = false;
};
