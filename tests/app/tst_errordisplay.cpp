/*
 * Checks how errors reach the user: the message box built for a severity, with its button, title
 * and text, and the presenter that takes the place of the box. The box test runs once per data
 * row; the presenter test puts back what it replaced.
 */
#include "TestMain.h"
#include "uErrorDisplay.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using quill::errors::Severity;

class TestErrorDisplay : public QObject
{
    Q_OBJECT
private slots:
    void messageBox_data();
    void messageBox();
    void presenterReplacesTheBox();
};

void TestErrorDisplay::messageBox_data()
{
    QTest::addColumn<int>("severity");
    QTest::addColumn<int>("button");
    QTest::newRow("fatal-has-close") << int(Severity::Fatal) << int(QMessageBox::Close);
    QTest::newRow("error-has-ok") << int(Severity::Error) << int(QMessageBox::Ok);
}

void TestErrorDisplay::messageBox()
{
    QFETCH(int, severity);
    QFETCH(int, button);
    // Two CR LF breaks make three lines: the box must keep the line feeds and lose the carriage
    // returns.
    const QString e1001 = QStringLiteral("E1001: Невозможно подключиться к файлу БД!\r\nРабота не возможна!\r\n"
                                         "Обратитесь к системному администратору.");
    auto box = quill::errors::makeMessageBox(Severity(severity), e1001);
    QCOMPARE(int(box->standardButtons()), button);
    QCOMPARE(quill::errors::makeMessageBox(Severity(severity), e1001, QStringLiteral("Ошибка обновления"))->windowTitle(),
             QStringLiteral("Ошибка обновления"));
    QCOMPARE(box->text().split(u'\n').size(), 3);
    QVERIFY(!box->text().contains(u'\r'));
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    const QImage shot = box->grab().toImage();
    QVERIFY(!shot.isNull());
    shot.save(QDir::current().filePath(QStringLiteral("message-box-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()))));
}

void TestErrorDisplay::presenterReplacesTheBox()
{
    QStringList seen;
    auto previous = quill::errors::setPresenter([&](Severity, const QString &t) { seen.append(t); });
    quill::errors::showError(QStringLiteral("Ошибка"));
    try {
        throw std::runtime_error("plain");
    } catch (...) {
        quill::errors::showCurrentException();
    }
    // The lambda refers to seen, a local, so the earlier presenter must be back before this
    // function ends. QCOMPARE returns at once on failure and therefore comes after the restore.
    quill::errors::setPresenter(std::move(previous));
    QCOMPARE(seen, (QStringList{QStringLiteral("Ошибка"), QStringLiteral("plain")}));
}

QUILL_TEST_MAIN(TestErrorDisplay)
#include "tst_errordisplay.moc"
