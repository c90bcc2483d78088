# quill_add_test(<name> LABEL <label> SOURCES <files...> LIBS <libs...>)
# One QtTest executable per test file; each runs under ctest with the offscreen
# platform, under the locale every shop runs (ru_RU.UTF-8; a suite that needs another says so
# itself) and with HOME/XDG folders of its own, so no test touches a real user's data.
# Each links the core-level test support, whose QUILL_TEST_MAIN is the entry point of every
# suite, and names in LIBS what else it needs: the layer it tests and, on the data module or
# above, the data-level support (quill_test_support, or a support built on it; the layers test
# fails on a suite that reaches the data module without it).
function(quill_add_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test quill_test_core_support ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_property(GLOBAL APPEND PROPERTY QUILL_TEST_SUITES ${name})
  set(sandbox "${CMAKE_BINARY_DIR}/test-home/${name}")
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABEL}"
    TIMEOUT 600
    ENVIRONMENT "LANG=ru_RU.UTF-8;LC_ALL=ru_RU.UTF-8;LANGUAGE=ru;QT_QPA_PLATFORM=offscreen;HOME=${sandbox};XDG_DATA_HOME=${sandbox}/data;XDG_CONFIG_HOME=${sandbox}/config;FIREBIRD_LOCK=${sandbox}/lock;QUILL_TEST_SANDBOX=${sandbox}")
endfunction()
