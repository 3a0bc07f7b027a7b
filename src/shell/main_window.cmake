# The main window: menus, toolbar, cool bar, status bar, routing of commands and its life cycle.
korvelin_add_library(kv_shell_window
    SOURCES
        mdi_menu.cpp mdi_menu.h
        mdi_menu_commands.cpp mdi_menu_commands.h
        mdi_menu_lifecycle.cpp
        mdi_menu_maintenance.cpp
        mdi_menu_routing.cpp
        mdi_menu_rules.cpp mdi_menu_rules.h
        mdi_menu_print.cpp
        mdi_menu_print_rules.cpp mdi_menu_print_rules.h
        printer_setup.cpp printer_setup.h
        report_service.cpp report_service.h
        clipboard.cpp clipboard.h
    LIBS kv_shell_state kv_shell_layout kv_shell_numbering kv_shell_guards kv_core_dialogs kv_platform_grid Qt6::Widgets Qt6::PrintSupport)
