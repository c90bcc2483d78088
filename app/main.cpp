// Program entry: the toolkit in Russian, one program per data folder, the data module (it
// provisions a new database), then the login, then the main window and the message loop; the
// data module goes last and commits.

#include "Icons.h"
#include "Questions.h"
#include "Settings.h"
#include "ShutdownSignals.h"
#include "Startup.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uLoginFM.h"
#include "uMainFM.h"
#include "uOrderDocuments.h"
#include "uPasswordFM.h"
#include "uRequisitsFM.h"

#include <QApplication>
#include <QTimer>

#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(quill::ui::programIcon());
    QApplication::setApplicationName(QStringLiteral("Quillmoret"));
    QApplication::setApplicationVersion(QStringLiteral(QUILL_VERSION));
    // The desktop's menu entry (quillmoret.desktop) names the windows' icon and group.
    QApplication::setDesktopFileName(QStringLiteral("quillmoret"));
    quill::startup::useRussian();
    quill::shutdown::install();

    // A second start on the same data folder (debug or not) brings the running program to the
    // front and ends before it touches the database.
    const QString dataLocation = UserDataLocation();
    quill::startup::SingleInstance instance(
        dataLocation.isEmpty() ? QString() : TDataDM::programDataFolder(dataLocation));
    if (instance.isSecondary()) {
        if (instance.activateRunning())
            return 0;
        quill::errors::showError(
            QStringLiteral("Программа уже запущена с этой папкой данных, но не отвечает."));
        return 1;
    }
    QObject::connect(&instance, &quill::startup::SingleInstance::activationRequested, [] {
        quill::startup::bringToFront();
        quill::startup::trace("brought-to-front");
    });

    // Where the read-only files were found: beside the program, or in its installed data folder.
    quill::startup::trace(
        (QStringLiteral("settings-file ") + quill::ui::settings::filePath()).toUtf8().constData());
    quill::startup::trace(
        (QStringLiteral("templates-folder ") + quill::ui::orderTemplateFolder()).toUtf8().constData());

    TDataDM::Options options;
    options.engineSignal = quill::shutdown::notify;
    options.engineAttached = quill::shutdown::reclaim;
    ServerPassword serverPassword;
    options.password = [&](const TConnectionSettings &s) { return serverPassword.ask(s); };
    options.passwordChecked = [&](const TConnectionSettings &s, bool ok) { serverPassword.checked(s, ok); };
    options.confirmRestore = [](const QString &question) {
        return quill::ui::askChoice(nullptr, QStringLiteral("Восстановление базы данных"), question,
                                    QStringLiteral("Восстановить"), QStringLiteral("Выйти"));
    };
    auto dataModule = std::make_unique<TDataDM>(options);
    DataDM = dataModule.get();
    // The data module has shown E1001 already when the database cannot be used.
    if (quill::errors::terminationRequested())
        return 1;

    TLoginFM login;
    if (DataDM->isDebugMode()) {
        CurrentUserID = 1;
        CurrentRoleID = 1;
    } else if (!login.Execute()) {
        return 0;
    }

    // A new shop's first start asks for its requisites and tax regime before any window.
    TRequisitsFM::AskAtFirstStart();
    if (quill::shutdown::requested())
        return 0;

    int rc = 0;
    {
        TMainFM mainWindow(&login);
        mainWindow.showMaximized();
        quill::startup::trace("window-shown");
        // The first start of a day keeps a verified copy of the database, made in the
        // background once the window is up.
        QTimer::singleShot(0, DataDM, [] { DataDM->BackupDaily(); });
        // A request seen in an event loop of the start-up (the login's) ends the program here.
        if (quill::shutdown::requested())
            mainWindow.close();
        else
            rc = app.exec();
    }
    DataDM = nullptr;
    dataModule.reset();
    return rc;
}
