# The working state (active registers and month), the window protocols, the registry of open
# windows and the marked rows of a list as a condition.
korvelin_add_library(kv_shell_state
    SOURCES
        working_state.cpp working_state.h
        window_registry.cpp window_registry.h
        report_request.h kartoteka.h area_buttons.h editors.h pickers.h scan_dialog.h reminder_hook.h
        list_popup.cpp list_popup.h
        child_activation.cpp child_activation.h
        grid_selection.cpp grid_selection.h
        user_window.cpp user_window.h
    LIBS kv_shell_numbering kv_core kv_platform_grid Qt6::Widgets)
# The user's presses on the window manager's frames come from the X server itself.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB_CORE REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(kv_shell_state PRIVATE PkgConfig::XCB_CORE)
