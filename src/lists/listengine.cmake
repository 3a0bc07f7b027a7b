# Moving and copying documents between registers: rules on the database, no windows.
korvelin_add_library(kv_lists_move
    SOURCES
        moveregister.cpp moveregister.h
    LIBS kv_shell_numbering kv_schema Qt6::Core)
