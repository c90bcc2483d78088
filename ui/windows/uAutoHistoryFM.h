#pragma once

#include "uDialogForm.h"

#include <QString>

class QAction;
class QLabel;
class QSplitter;
class FrameButton;
class TGridFrame;

// "История обслуживания" of one vehicle: every order of the vehicle, newest first, with its
// date, number, odometer reading, state, customer and sum (spAutoHistory), and under it the
// lines of the order under the cursor: services and materials with their hours or quantities,
// masters and sums (spOrdMatServOpen). Read-only; opened from the vehicle list and from the
// order card. "Печать" writes the history as one document (makeAutoHistoryDocument) and opens
// it; Esc or "Закрыть" closes the window.
class TAutoHistoryFM : public TfmDialog
{
    Q_OBJECT
public:
    explicit TAutoHistoryFM(int AutoID, QWidget *AMainFormHandle = nullptr);

    QLabel *lblAuto = nullptr; // the vehicle: make, model, plate, VIN
    QSplitter *Splitter = nullptr;
    TGridFrame *frmOrders = nullptr;
    TGridFrame *frmLines = nullptr;
    QAction *actPrint = nullptr;
    FrameButton *btnPrint = nullptr;

    int AutoID() const { return m_auto; }

public slots:
    void actPrintExecute();

protected:
    void FormShow() override;

private:
    // The lines of the order under the cursor (none without one).
    void showLines();

    int m_auto;
    int m_linesOf = -1; // the order whose lines the lower list shows
};

namespace quill::ui {

// The vehicle as the history titles it: "Skoda Fabia, А123ВС69, VIN TMB…"; empty for no vehicle.
QString autoTitle(int AutoID);

// Writes the service history of the vehicle from the template history.rtf (the vehicle, its
// owner: the customer of its latest order that has one, and a table of its orders, each
// followed by its lines) into the user's document folder as "history" + the plate's normal form
// (the vehicle's ID without a plate) + ".rtf", and returns the file's path. Throws a DbError
// when the data cannot be read and a quill::Error, its message Russian, when the template
// cannot be read or the file cannot be written.
QString makeAutoHistoryDocument(int AutoID);

// The print command of the history: makes the document and opens it; every outcome reaches
// the user as a message.
void PrintAutoHistory(int AutoID);

} // namespace quill::ui
