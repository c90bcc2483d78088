#pragma once

#include <QTest>

// The entry point of every test program. Before anything else it makes sure the program runs
// in a sandbox (ctest gives one through QUILL_TEST_SANDBOX; started by hand it makes one in the
// temporary folder and says so). A suite that links the data-level support (quill_test_support,
// which defines QUILL_TEST_ERROR_DISPLAY for it) also gets an error presenter that fails the
// running test with the message instead of showing a box nobody will click; suites that expect
// messages install RecordedMessages over it. Below the data module nothing shows a message.
namespace quill::test {

void prepareTestProcess();
#ifdef QUILL_TEST_ERROR_DISPLAY
void installFailingPresenter();
#endif

} // namespace quill::test

#ifdef QUILL_TEST_ERROR_DISPLAY
#define QUILL_TEST_PRESENTER_SETUP() ::quill::test::installFailingPresenter();
#else
#define QUILL_TEST_PRESENTER_SETUP()
#endif

#define QUILL_TEST_MAIN_SETUP(AppSetup)                                                                      \
    ::quill::test::prepareTestProcess();                                                                     \
    AppSetup QUILL_TEST_PRESENTER_SETUP()

#define QUILL_TEST_MAIN(TestObject) QTEST_MAIN_WRAPPER(TestObject, QUILL_TEST_MAIN_SETUP(QTEST_MAIN_SETUP()))
#define QUILL_TEST_GUILESS_MAIN(TestObject)                                                                  \
    QTEST_MAIN_WRAPPER(TestObject, QUILL_TEST_MAIN_SETUP(QTEST_QAPP_SETUP(QCoreApplication)))
