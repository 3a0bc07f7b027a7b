# Files attached to documents: the editors' working list, locations, storing in dblnk, opening.
korvelin_add_library(kv_shell_attachments
    SOURCES attachments.cpp attachments.h
    LIBS kv_core kv_platform_db kv_platform_ui kv_platform_mail)
