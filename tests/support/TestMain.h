#pragma once

#include <QTest>

// The entry point of every test program. Before anything else it makes sure the program runs
// in a sandbox (ctest gives one through QUILL_TEST_SANDBOX; started by hand it makes one in the
// temporary folder and says so) and installs an error presenter that fails the running test
// with the message instead of showing a box nobody will click. Suites that expect messages
// install RecordedMessages over it.
namespace quill::test {

void prepareTestProcess();
void installFailingPresenter();

} // namespace quill::test

#define QUILL_TEST_MAIN_SETUP(AppSetup)                                                                      \
    ::quill::test::prepareTestProcess();                                                                     \
    AppSetup ::quill::test::installFailingPresenter();

#define QUILL_TEST_MAIN(TestObject) QTEST_MAIN_WRAPPER(TestObject, QUILL_TEST_MAIN_SETUP(QTEST_MAIN_SETUP()))
#define QUILL_TEST_GUILESS_MAIN(TestObject)                                                                  \
    QTEST_MAIN_WRAPPER(TestObject, QUILL_TEST_MAIN_SETUP(QTEST_QAPP_SETUP(QCoreApplication)))
