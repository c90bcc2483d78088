#pragma once

#include <QString>

namespace quill::tools {

// The logged-in role's right on a guarded place of the utility dialogs, keyed as the grid
// frames' places are ("OptionsFM.Options"): the place is registered under its name through
// spActionsEdit (kept when it exists), then spGetRights answers for CurrentRoleID. 0 when
// there is no data module or no answer.
int roleRight(const QString &key, const QString &name);

// The right that allows changing what a place shows (the edit column of the rights table).
constexpr int kEditRight = 3;

} // namespace quill::tools
