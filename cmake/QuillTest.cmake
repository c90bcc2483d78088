# quill_add_test(<name> LABEL <label> SOURCES <files...> LIBS <libs...>)
# One QtTest executable per test file; each runs under ctest with the offscreen
# platform, under the locale every shop runs (ru_RU.UTF-8; a suite that needs another says so
# itself) and with HOME/XDG folders of its own, so no test touches a real user's data.
# Each links the test support, whose QUILL_TEST_MAIN is the entry point of every suite.
function(quill_add_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test quill_test_support ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set(sandbox "${CMAKE_BINARY_DIR}/test-home/${name}")
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABEL}"
    TIMEOUT 600
    ENVIRONMENT "LANG=ru_RU.UTF-8;LC_ALL=ru_RU.UTF-8;LANGUAGE=ru;QT_QPA_PLATFORM=offscreen;HOME=${sandbox};XDG_DATA_HOME=${sandbox}/data;XDG_CONFIG_HOME=${sandbox}/config;FIREBIRD_LOCK=${sandbox}/lock;QUILL_TEST_SANDBOX=${sandbox}")
endfunction()
