#pragma once

#include "TestSandbox.h"
#include "uErrorDisplay.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What the tests of the data module and the layers above it share besides the sandboxes: the
// template database the carried scripts provision, and the error display recorded.
namespace quill::test {

// The path of a database provisioned with the carried scripts (and, when given, updateScript
// run after them as the data module runs script_update.txt), made once per build and per
// script content and shared by every test (copy it, never attach it).
QString provisionedTemplate(const QByteArray &updateScript = {});
// Copies the template to <dataLocation>/Quillmoret/db/database.fdb, as a data module
// would find it there.
QString installTemplate(const QString &dataLocation);

// Collects what the error display would show, instead of showing it.
class RecordedMessages
{
public:
    RecordedMessages();
    ~RecordedMessages();
    const QList<QPair<errors::Severity, QString>> &all() const { return m_messages; }
    int count() const { return int(m_messages.size()); }
    QStringList texts() const;
    void clear() { m_messages.clear(); }

private:
    QList<QPair<errors::Severity, QString>> m_messages;
    errors::Presenter m_previous;
};

} // namespace quill::test
