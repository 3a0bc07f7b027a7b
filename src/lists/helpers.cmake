# Records, periods and the versions of stored rows: no widgets.
korvelin_add_library(kv_lists_records
    SOURCES records.h records.cpp row_version.h row_version.cpp
            shown_row_check.h shown_row_check.cpp
            window_row.h window_row.cpp
    LIBS kv_core kv_schema kv_platform_db kv_platform_dialogs kv_platform_formats Qt6::Core)
# The window-wide control helpers and the dictionary binding.
korvelin_add_library(kv_lists_helpers
    SOURCES
        form_helpers.h form_helpers.cpp
        dictionary_open.h dictionary_open.cpp
        view_lock.h view_lock.cpp
        opened_row.h opened_row.cpp
    LIBS kv_lists_records kv_platform_controls kv_platform_ui kv_shell_state kv_core Qt6::Widgets)
