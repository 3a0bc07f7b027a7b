# Files attached to documents: the editors' working list, locations, storing in dblnk, opening.
korvelin_add_library(kv_shell_attachments
    SOURCES attachments.cpp attachments.h
    LIBS kv_core kv_platform_db kv_platform_ui kv_platform_mail)

# The editors' attachment list on screen and its pop-up menu.
korvelin_add_library(kv_shell_attachment_view
    SOURCES attachment_view.cpp attachment_view.h
    LIBS kv_shell_attachments Qt6::Widgets)
