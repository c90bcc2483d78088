#pragma once

#include "uCustomDictFM.h"

class QGroupBox;
class QSplitter;

// The list-style card: one caption label (in gbNames) and one editor (in gbValues) per grid
// column, generated at show time; labels named {FIELD}_LBL, editors {FIELD}_TCX. The dialog's
// height follows the labels (every row plus 30 pixels). A plain TDictFM is named after its
// frame ("frmMarkDictFM"), which gives each list its own caption section in the settings file.
class TDictFM : public TCustomDictFM
{
    Q_OBJECT
public:
    TDictFM(quill::ui::GridView *AGridView, const QString &AProcName, const QString &ParentName);
    TDictFM(quill::Dataset *ADS, const QString &AProcName);

    QGroupBox *gbNames = nullptr;
    QSplitter *cxSplitter1 = nullptr;
    QGroupBox *gbValues = nullptr;

    // Label captions from / to the settings file: section = the card's name, key = the
    // label's name.
    void ReadControlCaption();
    void WriteControlCaption();

    void CreateControls() override;
    void DoCreateLabel(QLabel *ALabel) override;
    bool IsEnabled() override;
    bool IsVisible() override;
    void AlignControl(QWidget *AControl) override;

private:
    void build();
};
