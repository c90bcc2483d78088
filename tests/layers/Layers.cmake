# The program's layers, lowest first. A layer may include headers from, and link, its own layer
# and the ones below it, never one above. Each row: rank, source folders (relative to the
# source tree; "folder/*" scans only that folder, without its subfolders), targets. Every
# target defined in a test folder of a row (tests/...) belongs to that row's layer as well.
#
# core      the data-access layer, the carried scripts
# data      the data module, the configuration store, the error display
# documents the workbook and the exporters (no widgets)
# framework the window framework
# windows   the list windows and cards
# shell     login, main window, start-up, signal handling
# program   the executable's entry, the icon export of its package
set(QUILL_LAYERS core data documents framework windows shell program)

set(QUILL_LAYER_core_DIRS core db tests/support/core tests/core tests/splitter)
set(QUILL_LAYER_core_TARGETS quill_script_splitter quill_core quill_db)
set(QUILL_LAYER_data_DIRS dm tests/support/* tests/dm tests/schema tests/upgrade tests/procedures tests/server/*)
set(QUILL_LAYER_data_TARGETS quill_data)
set(QUILL_LAYER_documents_DIRS documents tests/documents/*)
set(QUILL_LAYER_documents_TARGETS quill_documents)
set(QUILL_LAYER_framework_DIRS ui/framework)
set(QUILL_LAYER_framework_TARGETS quill_ui_framework)
set(QUILL_LAYER_windows_DIRS ui/windows ui/tools tests/documents/orders tests/server/windows)
set(QUILL_LAYER_windows_TARGETS quill_ui_windows quill_tools)
set(QUILL_LAYER_shell_DIRS shell)
set(QUILL_LAYER_shell_TARGETS quill_shell)
set(QUILL_LAYER_program_DIRS app/* packaging)
set(QUILL_LAYER_program_TARGETS quillmoret quill_icon_export)

# Layers whose targets, with everything they link, stay free of the widget toolkit; the
# targets of their test folders stay free of the data module as well (its start, its error
# display and the data-level test support come with widgets and a database to provision).
set(QUILL_NO_WIDGET_LAYERS core documents)
set(QUILL_WIDGET_LIBRARIES Qt6::Widgets Qt6::Gui)
set(QUILL_DATA_MODULE_LIBRARIES quill_data)
# Every suite that reaches the data module links the data-level test support: its presenter
# fails the test on an error message instead of showing a box nobody clicks.
set(QUILL_DATA_TEST_SUPPORT quill_test_support)
