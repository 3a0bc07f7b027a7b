# Window layout memory and status-bar helpers, the input box, folders and the logo file.
korvelin_add_library(kv_shell_layout
    SOURCES
        create_folder.cpp create_folder.h
        input_box.cpp input_box.h
        layout_memory.cpp layout_memory.h
        logo_read.cpp logo_read.h
        status_text.cpp status_text.h
    LIBS kv_core kv_platform_ui Qt6::Widgets)
