/*
 * Feeds ini files of many shapes to TConnectionSettings::read and checks the settings and the
 * error text that come back, then starts a whole data module on one bad file. The table rows hold
 * the raw bytes of the file, so that encodings and byte order marks are tested as they lie on
 * disk. A row expects either settings with an empty error or a refusal, and a refusal comes with
 * server false and an empty host, so a half-read file is never used.
 */
#include "TestMain.h"
#include "TestSupport.h"
#include "uDataDM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTest>

using quill::test::RecordedMessages;
using quill::test::Sandbox;

namespace {

// The keys come without a section header, so that a row can put a right, a mistyped or no header
// in front of them.
const QByteArray kServer = "Mode=server\nHost=10.0.0.5\nPort=3051\nDatabase=/srv/shop.fdb\nUser=RECEPTION\n";

// A failed QVERIFY in here leaves this helper and marks the test as failed, but the caller goes on
// with its next line.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// With "mark" the encoder writes a byte order mark first; without it the text begins at once, and
// a reader has to recognise UTF-16 from the bytes alone. Returning QByteArray makes the conversion
// happen while the encoder still exists.
QByteArray utf16(const QByteArray &text, QStringConverter::Encoding encoding, bool mark)
{
    QStringEncoder encoder(encoding,
                           mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder(QString::fromUtf8(text));
}

} // namespace

class TestConnectionSettings : public QObject
{
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void mistypedModeNeverStartsOnALocalFile();
};

void TestConnectionSettings::read_data()
{
    QTest::addColumn<QByteArray>("ini"); // empty: no file at all
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("refusal"); // a part of the error text; empty: no error

    // Sections that have nothing to do with the connection share the file. They must neither raise
    // an error nor hide a [Database] section that follows them.
    const QByteArray placement = "[MainFM]\nedVal1=р.\n[TOrderFM]\nMaximized=true\n";
    QTest::newRow("no-file") << QByteArray() << false << QString() << QString();
    QTest::newRow("no-section") << placement << false << QString() << QString();
    QTest::newRow("embedded") << "[Database]\nMode=embedded\n"_qba << false << QString() << QString();
    QTest::newRow("embedded-upper") << "[Database]\nMode=EMBEDDED\n"_qba << false << QString() << QString();
    QTest::newRow("server") << "[Database]\n" + kServer << true << u"10.0.0.5"_qs << QString();
    QTest::newRow("server-among-placements")
        << placement + "[Database]\n" + kServer << true << u"10.0.0.5"_qs << QString();
    // Section, keys and the value of Mode are matched without regard to letter case.
    QTest::newRow("section-and-keys-in-lower-case")
        << "[database]\nmode=Server\nhost=10.0.0.5\ndatabase=shop\nuser=R\nlocktimeout=3\n"_qba << true
        << u"10.0.0.5"_qs << QString();
    // A semicolon after blanks starts a comment that is not part of the value. Otherwise Mode
    // would be the word server with a remark behind it and would be refused as unknown.
    QTest::newRow("readme-with-comments")
        << "[Database]\nMode=server          ; absent, or Mode=embedded: the local file above\n"
           "Host=192.168.1.10\nPort=3050\nDatabase=/var/lib/firebird/3.0/data/shop.fdb   ; path or alias\n"
           "User=RECEPTION\nLockTimeout=5        ; seconds\n"_qba
        << true << u"192.168.1.10"_qs << QString();
    QTest::newRow("utf8-with-mark") << "\xEF\xBB\xBF[Database]\n" + kServer << true << u"10.0.0.5"_qs
                                    << QString();
    // An unknown mode is an error and not a fall back to the local file, which would let a
    // workstation work on a database of its own.
    QTest::newRow("mistyped-mode") << "[Database]\nMode=sever\nHost=h\nDatabase=d\nUser=u\n"_qba << false
                                   << QString() << u"Mode=sever"_qs;
    QTest::newRow("empty-mode") << "[Database]\nMode=\nHost=h\n"_qba << false << QString() << u"Mode="_qs;
    QTest::newRow("mistyped-key") << "[Database]\nMode=server\nHots=h\nDatabase=d\nUser=u\n"_qba << false
                                  << QString() << u"неизвестный ключ Hots"_qs;
    // This section is refused by name, while [MainFM] and [TOrderFM] in the rows above pass
    // without an error.
    QTest::newRow("mistyped-section") << "[Databse]\n" + kServer << false << QString() << u"[Databse]"_qs;
    QTest::newRow("section-with-suffix")
        << "[Database-server]\n" + kServer << false << QString() << u"[Database-server]"_qs;
    QTest::newRow("subsection") << "[Database]\nMode=server\nServer/Host=h\n"_qba << false << QString()
                                << u"подраздел «Server»"_qs;
    QTest::newRow("section-twice") << "[Database]\nMode=embedded\n[DATABASE]\n" + kServer << false
                                   << QString() << u"указан дважды"_qs;
    // The two keys differ in letter case alone and so are the same key given twice; neither value
    // wins.
    QTest::newRow("key-twice") << "[Database]\nMode=server\nmode=embedded\n"_qba << false << QString()
                               << u"указан дважды"_qs;
    QTest::newRow("keys-outside-the-section") << kServer << false << QString() << u"вне раздела"_qs;
    QTest::newRow("server-without-host")
        << "[Database]\nMode=server\nDatabase=d\nUser=u\n"_qba << false << QString() << u"Host"_qs;
    QTest::newRow("port-not-a-number")
        << "[Database]\nMode=server\nHost=h\nDatabase=d\nUser=u\nPort=abc\n"_qba << false << QString()
        << u"Port"_qs;
    QTest::newRow("utf16-with-mark") << utf16("[Database]\n" + kServer, QStringConverter::Utf16LE, true)
                                     << false << QString() << u"UTF-16"_qs;
    QTest::newRow("utf16-without-mark") << utf16("[Database]\n" + kServer, QStringConverter::Utf16BE, false)
                                        << false << QString() << u"UTF-16"_qs;
    // The user name's bytes are CP1251 and no valid UTF-8. Here that is refused, where the script
    // files of the program are read in either encoding.
    QTest::newRow("cp1251") << "[Database]\nMode=server\nHost=h\nDatabase=d\nUser=\xCA\xE0\xF1\xF1\xE0\n"_qba
                            << false << QString() << u"UTF-8"_qs;
}

void TestConnectionSettings::read()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, server);
    QFETCH(QString, host);
    QFETCH(QString, refusal);
    Sandbox s;
    const QString file = s.filePath(QStringLiteral("quill.ini"));
    if (!ini.isEmpty())
        writeFile(file, ini);
    // A text that is surely not empty goes in, so that the comparison below proves a good read
    // clears the error.
    QString error = QStringLiteral("untouched");
    const TConnectionSettings settings = TConnectionSettings::read(file, &error);
    if (refusal.isEmpty()) {
        QCOMPARE(error, QString());
    } else {
        QVERIFY2(error.contains(refusal), qPrintable(error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(file)), qPrintable(error));
    }
    // Compared for refused files too: these rows expect false and an empty host even where the
    // file itself says Mode=server.
    QCOMPARE(settings.server, server);
    QCOMPARE(settings.host, host);
}

// The workstation stops with the setting named; no database of its own appears.
void TestConnectionSettings::mistypedModeNeverStartsOnALocalFile()
{
    Sandbox s;
    writeFile(TDataDM::programDataFolder(s.path()) + QStringLiteral("quill.ini"),
              "[Database]\nMode=sever\nHost=10.0.0.5\nDatabase=shop\nUser=RECEPTION\n");
    // The termination request is kept outside the data module, so one left by an earlier start
    // would make the check below pass by itself.
    quill::errors::resetTermination();
    // The recorder has to exist before the module is made, since the constructor already reports
    // its errors.
    RecordedMessages messages;
    TDataDM::Options o;
    o.dataLocation = s.path();
    o.programFolder = s.filePath(QStringLiteral("program"));
    TDataDM dm(o);
    // The cause with the setting's name comes first and the general E1001 follows it.
    QCOMPARE(messages.count(), 2);
    QVERIFY2(messages.texts().first().contains(u"Mode=sever"), qPrintable(messages.texts().first()));
    QVERIFY(messages.texts().last().startsWith(u"E1001:"));
    QVERIFY(quill::errors::terminationRequested());
    QVERIFY(!dm.isConnected());
    // Neither the database nor the file it is built in may be there: the start has to stop before
    // any provisioning.
    QVERIFY(!QFileInfo::exists(dm.FullDBFileName));
    QVERIFY(!QFileInfo::exists(TDataDM::buildingFileName(dm.FullDBFileName)));
}

QUILL_TEST_GUILESS_MAIN(TestConnectionSettings)

#include "tst_connectionsettings.moc"
