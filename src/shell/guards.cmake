# The register guards, the settlement opener and the fillers of combos from the registers.
korvelin_add_library(kv_shell_guards
    SOURCES
        register_guards.cpp register_guards.h
        list_fillers.cpp list_fillers.h
        list_fillers_combo.cpp list_fillers_combo.h
    LIBS kv_shell_state kv_core kv_platform_controls kv_platform_db kv_platform_ui Qt6::Widgets)
