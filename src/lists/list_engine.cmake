# Moving and copying documents between registers: rules on the database, no windows.
korvelin_add_library(kv_lists_move
    SOURCES
        move_register.cpp move_register.h
    LIBS kv_lists_records kv_shell_numbering kv_core kv_schema Qt6::Core)

# The list window all lists and pickers are made from.
korvelin_add_library(kv_lists_window
    SOURCES
        list_window.cpp list_window.h list_window_copy.cpp
        list_marks.cpp
        filter_bands.cpp filter_bands.h
    LIBS kv_lists_move kv_core kv_platform_gridview kv_shell_state kv_shell_layout kv_platform_dialogs kv_platform_controls kv_platform_ui Qt6::Widgets)

# The list windows' services of the running program.
korvelin_add_library(kv_lists_environment
    SOURCES
        list_environment.cpp list_environment.h
    LIBS kv_lists_window kv_shell_window kv_core Qt6::Widgets)
