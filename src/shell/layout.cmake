# Window layout memory and status-bar helpers, the input box, folders and the logo file.
korvelin_add_library(kv_shell_layout
    SOURCES
        createfolder.cpp createfolder.h
        inputbox.cpp inputbox.h
        layoutmemory.cpp layoutmemory.h
        logoread.cpp logoread.h
        statustext.cpp statustext.h
    LIBS kv_core kv_platform_ui Qt6::Widgets)
