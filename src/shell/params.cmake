# The program parameters: the rules (no widgets) and the dialog.
korvelin_add_library(kv_shell_params
    SOURCES suite_params.h suite_params.cpp
    LIBS kv_core Qt6::Core)
korvelin_add_library(kv_shell_params_ui
    SOURCES dlgparpakiet.h dlgparpakiet.cpp
    LIBS kv_shell_params kv_core_dialogs kv_platform_controls kv_platform_ui Qt6::Widgets)
