#pragma once

#include "DbError.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

// A query component on the data module's database: runs "execute procedure" with positional
// values, committed when it returns. A database error goes to OnExecuteError
// first (cards keep its text) and is then thrown on.
class FbQuery : public QObject
{
    Q_OBJECT
public:
    explicit FbQuery(QObject *parent = nullptr);

    std::function<void(const quill::DbError &)> OnExecuteError;

    // The procedure's output values (empty when it has none). Throws quill::DbError.
    QVariantList ExecProc(const QString &name, const QVariantList &values = {});
};
