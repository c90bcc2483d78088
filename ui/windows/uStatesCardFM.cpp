/*
 * Refuses to accept a state card whose STATENAME_TCX editor holds no name, by settling the modal
 * result before the base class handles OK.
 */
#include "uStatesCardFM.h"

TStatesCardFM::TStatesCardFM(quill::ui::GridView *AGridView, const QString &AProcName,
                             const QString &ParentName)
    : TDictFM(AGridView, AProcName, ParentName)
{
    setObjectName(QStringLiteral("StatesCardFM"));
}

void TStatesCardFM::actOKExecute()
{
    SetModalResult(mrNone);
    if (RequireInput(findChild<QWidget *>(QStringLiteral("STATENAME_TCX")),
                     QStringLiteral("Не указано наименование статуса!"),
                     QStringLiteral("Ошибка сохранения статуса")))
        SetModalResult(mrOk);
    // Runs after a refusal too; the modal result tells the base which case it is.
    TDictFM::actOKExecute();
}
