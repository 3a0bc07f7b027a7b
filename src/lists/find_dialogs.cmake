# Text search and saved filters: the rules, no widgets.
korvelin_add_library(kv_lists_filters
    SOURCES
        saved_filter.cpp saved_filter.h
        grid_search.cpp grid_search.h
    LIBS kv_platform_grid kv_platform_settings kv_platform_formats Qt6::Core)

# The search dialog and the saved-filter dialogs every list and picker is served by.
korvelin_add_library(kv_lists_finddialogs
    SOURCES
        find_environment.cpp find_environment.h
        dlgznajdz.cpp dlgznajdz.h
        dlgfiltredycja.cpp dlgfiltredycja.h
        dlgfiltrustaw.cpp dlgfiltrustaw.h
    LIBS kv_lists_filters kv_lists_window kv_lists_helpers kv_platform_controls Qt6::Widgets)
