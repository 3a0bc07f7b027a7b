# The register guards, the settlement opener and the fillers of combos from the registers.
korvelin_add_library(kv_shell_guards
    SOURCES
        registerguards.cpp registerguards.h
        listfillers.cpp listfillers.h
        listfillers_combo.cpp listfillers_combo.h
    LIBS kv_shell_state kv_core kv_platform_controls kv_platform_db kv_platform_ui Qt6::Widgets)
