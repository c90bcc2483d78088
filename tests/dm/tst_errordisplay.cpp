/*
 * Checks how errors become text for the user and reach the screen: the message box, the presenter
 * that can stand in for it, the wording of a database error, and the guard that runs a body and
 * shows what it throws. The box and wording cases call makeMessageBox and userText directly and
 * compare what they return. The presenter and guard cases install a presenter that collects the
 * texts in a list, so no box has to be answered. A presenter stays set after the case that
 * installed it, so both put the previous one back before comparing.
 */
#include "DbError.h"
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
    void databaseErrorAsTheUserReadsIt_data();
    void databaseErrorAsTheUserReadsIt();
    void guardShowsWhatTheBodyThrows_data();
    void guardShowsWhatTheBodyThrows();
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
    const QString e1001 =
        QStringLiteral("E1001: Невозможно подключиться к файлу БД!\r\nРабота не возможна!\r\n"
                       "Обратитесь к системному администратору.");
    auto box = quill::errors::makeMessageBox(Severity(severity), e1001);
    QCOMPARE(int(box->standardButtons()), button);
    QCOMPARE(quill::errors::makeMessageBox(Severity(severity), e1001, QStringLiteral("Ошибка обновления"))
                 ->windowTitle(),
             QStringLiteral("Ошибка обновления"));
    // The CRLF pairs in e1001 must come out as plain line feeds: its two breaks give three lines,
    // with no carriage return left over.
    QCOMPARE(box->text().split(u'\n').size(), 3);
    QVERIFY(!box->text().contains(u'\r'));
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    const QImage shot = box->grab().toImage();
    QVERIFY(!shot.isNull());
    // The picture is named after the row, for example message-box-error-has-ok.png; whether it
    // could be written does not affect the result.
    shot.save(
        QDir(qEnvironmentVariable("QUILL_TEST_SANDBOX"))
            .filePath(
                QStringLiteral("message-box-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()))));
}

void TestErrorDisplay::presenterReplacesTheBox()
{
    QStringList seen;
    auto previous = quill::errors::setPresenter([&](Severity, const QString &t) { seen.append(t); });
    quill::errors::showError(QStringLiteral("Ошибка"));
    try {
        throw std::runtime_error("plain");
    } catch (...) {
        // Has to be called inside the handler, where the exception is still the current one; the
        // text shown is its what().
        quill::errors::showCurrentException();
    }
    // Restored before the comparison: QCOMPARE returns on failure, and the presenter refers to
    // seen, which ends with this function.
    quill::errors::setPresenter(std::move(previous));
    QCOMPARE(seen, (QStringList{QStringLiteral("Ошибка"), QStringLiteral("plain")}));
}

// The one place that turns a database error into the user's text, over the errors the
// data layer and the engine give.
void TestErrorDisplay::databaseErrorAsTheUserReadsIt_data()
{
    using quill::DbError;
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("exceptionName");
    QTest::addColumn<int>("parameterIndex");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("text");
    const QString truncation =
        QStringLiteral("Dynamic SQL Error\n-SQL error code = -303\n-arithmetic exception, "
                       "numeric overflow, or string truncation\n-string right truncation\n"
                       "-expected length 128, actual 256");
    // Only the value at index 1 is longer than 128 characters (it has 200), so the truncation can
    // be pinned on it.
    const QVariantList one{1, QString(200, u'я'), 5.0};
    // Here 200 and 130 both pass 128, so either could be the one that did not fit and the text
    // names no field.
    const QVariantList two{1, QString(200, u'я'), QString(130, u'ю')};
    // A named exception gives only its own sentence: the number, the name and the lead are all
    // left out.
    QTest::newRow("named-exception-as-it-is")
        << int(DbError::Kind::Engine) << QStringLiteral("exception 5\nMARK_HAS_AUTO\nИмеются автомобили")
        << QStringLiteral("MARK_HAS_AUTO") << -1 << QVariantList{} << QStringLiteral("Имеются автомобили");
    // The message counts parameters from 1 and parameterIndex from 0: parameter 3 is index 2,
    // which the naming function turns into «Поле 2». The part after the colon is kept, and the
    // lead is not used.
    QTest::newRow("parameter-named-by-its-field")
        << int(DbError::Kind::Usage)
        << QStringLiteral("Недопустимое значение параметра 3: «x» не является числом") << QString() << 2
        << QVariantList{} << QStringLiteral("Недопустимое значение поля «Поле 2»: «x» не является числом");
    QTest::newRow("truncation-named-by-the-long-value")
        << int(DbError::Kind::Engine) << truncation << QString() << -1 << one
        << QStringLiteral("Поле «Поле 1»: не более 128 символов");
    QTest::newRow("truncation-of-which-value-unknown")
        << int(DbError::Kind::Engine) << truncation << QString() << -1 << two
        << QStringLiteral("Не удалось сохранить запись\n") + truncation;
    QTest::newRow("other-engine-error-under-the-lead")
        << int(DbError::Kind::Engine) << QStringLiteral("violation of FOREIGN KEY constraint") << QString()
        << -1 << QVariantList{}
        << QStringLiteral("Не удалось сохранить запись\nviolation of FOREIGN KEY constraint");
}

void TestErrorDisplay::databaseErrorAsTheUserReadsIt()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(QString, exceptionName);
    QFETCH(int, parameterIndex);
    QFETCH(QVariantList, values);
    quill::DbError error(quill::DbError::Kind(kind), message);
    // Engine details are set only for the row with an exception name; in the others userText has
    // the kind, the message, the index and the values to go by.
    if (!exceptionName.isEmpty())
        error.setEngineDetails(335544517, -836, QStringLiteral("HY000"), exceptionName,
                               QStringLiteral("Имеются автомобили"));
    error.setParameterIndex(parameterIndex);
    const QString text = quill::errors::userText(
        error, QStringLiteral("Не удалось сохранить запись"),
        [](int i) { return QStringLiteral("Поле %1").arg(i); }, values);
    QTEST(text, "text");
}

void TestErrorDisplay::guardShowsWhatTheBodyThrows_data()
{
    // 0 nothing, 1 an engine error, 2 a refusal of the layer, 3 std, 4 other, 5 the program's own
    QTest::addColumn<int>("throws");
    QTest::addColumn<QString>("lead");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("runs-through") << 0 << QString() << QStringList{};
    // An empty lead makes guard use its default, «Не удалось выполнить действие».
    QTest::newRow("engine-under-default-lead")
        << 1 << QString() << QStringList{QStringLiteral("Не удалось выполнить действие\nlock conflict")};
    QTest::newRow("engine-under-own-lead")
        << 1 << QStringLiteral("Не удалось удалить запись")
        << QStringList{QStringLiteral("Не удалось удалить запись\nlock conflict")};
    // A Usage error is shown without the lead, unlike the Engine errors above, although this row
    // supplies one.
    QTest::newRow("layer-refusal-as-it-is") << 2 << QStringLiteral("Не удалось удалить запись")
                                            << QStringList{QStringLiteral("Набор данных закрыт")};
    QTest::newRow("std-exception") << 3 << QString() << QStringList{QStringLiteral("plain")};
    QTest::newRow("anything-else") << 4 << QString() << QStringList{QStringLiteral("Неизвестная ошибка")};
    QTest::newRow("own-failure-as-it-is") << 5 << QStringLiteral("Не удалось выгрузить отчёт")
                                          << QStringList{QStringLiteral("Книга «Отчёт» уже записана")};
}

void TestErrorDisplay::guardShowsWhatTheBodyThrows()
{
    QFETCH(int, throws);
    QFETCH(QString, lead);
    QStringList seen;
    auto previous = quill::errors::setPresenter([&](Severity, const QString &t) { seen.append(t); });
    bool after = false;
    const bool ran = quill::errors::guard(
        [&] {
            switch (throws) {
            case 1:
                throw quill::DbError(quill::DbError::Kind::Engine, QStringLiteral("lock conflict"));
            case 2:
                throw quill::DbError(quill::DbError::Kind::Usage, QStringLiteral("Набор данных закрыт"));
            case 3:
                throw std::runtime_error("plain");
            case 4:
                // An int carries no text and is no std::exception, so what is shown is the fixed
                // «Неизвестная ошибка».
                throw 42;
            case 5:
                throw quill::Error(QStringLiteral("Книга «Отчёт» уже записана"));
            default:
                break;
            }
            // Reached only when nothing was thrown, so after shows that the body ran to its end,
            // while ran is what guard itself reports.
            after = true;
        },
        lead);
    quill::errors::setPresenter(std::move(previous));
    QCOMPARE(ran, throws == 0);
    QCOMPARE(after, throws == 0);
    QTEST(seen, "shown");
}

QUILL_TEST_MAIN(TestErrorDisplay)
#include "tst_errordisplay.moc"
