#pragma once

#include "TestSupport.h"
#include "uDataDM.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace quill::test {

// Points the data folder's quill.ini at the server.
void writeSettings(const QString &dataLocation, const QString &database, int port, const QString &extra = {});

// One workstation: a data folder of its own whose quill.ini points at the server, and its data
// module, started as the program starts it. The user's answers to the password question come
// from password; the messages shown since the start are recorded.
struct Workstation
{
    Workstation(const QString &database, int port, const QString &password, const QString &extra = {});
    Sandbox sandbox;
    RecordedMessages messages;
    TConnectionSettings settings;
    QString password; // what the user types when asked
    int asked = 0;
    std::optional<bool> accepted;
    QList<bool> checked; // every answer of the server to a password, in order
    std::unique_ptr<TDataDM> dm;
};

// The data module's work queued for the event loop (an attach after a lost connection, the
// lists' refresh it announces), done now. A case that asked the program to end leaves the
// thread's event loops refusing to run, so the events are delivered straight.
void runQueued();

} // namespace quill::test
