// Program entry: the data module first (it provisions a new database), then the login,
// then the main window and the message loop; the data module goes last and commits.

#include "Icons.h"
#include "ShutdownSignals.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uLoginFM.h"
#include "uMainFM.h"

#include <QApplication>

#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(quill::ui::programIcon());
    QApplication::setApplicationName(QStringLiteral("Quillmoret"));
    QApplication::setApplicationVersion(QStringLiteral(QUILL_VERSION));
    quill::shutdown::install();

    auto dataModule = std::make_unique<TDataDM>();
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

    int rc = 0;
    {
        TMainFM mainWindow(&login);
        mainWindow.showMaximized();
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
