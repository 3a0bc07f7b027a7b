# The working state (active registers and month), the window protocols and the registry of open
# windows.
korvelin_add_library(kv_shell_state
    SOURCES
        workingstate.cpp workingstate.h
        windowregistry.cpp windowregistry.h
        reportrequest.h kartoteka.h editors.h pickers.h scandialog.h reminderhook.h
        listpopup.cpp listpopup.h
    LIBS kv_shell_numbering kv_core kv_platform_grid Qt6::Widgets)
