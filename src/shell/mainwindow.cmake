# The main window: menus, toolbar, cool bar, status bar, routing of commands and its life cycle.
korvelin_add_library(kv_shell_window
    SOURCES
        mdimenu.cpp mdimenu.h
        mdimenu_commands.cpp mdimenu_commands.h
        mdimenu_lifecycle.cpp
        mdimenu_maintenance.cpp
        mdimenu_routing.cpp
        mdimenu_rules.cpp mdimenu_rules.h
        mdimenu_print.cpp
        mdimenu_print_rules.cpp mdimenu_print_rules.h
        printersetup.cpp printersetup.h
        reportservice.cpp reportservice.h
        clipboard.cpp clipboard.h
        gridselection.cpp gridselection.h
    LIBS kv_shell_state kv_shell_layout kv_shell_numbering kv_shell_guards kv_core_dialogs kv_platform_grid Qt6::Widgets Qt6::PrintSupport)
