# Document numbering: numbering settings, last and next numbers, templates, period checks; whether
# a register is still stored.
korvelin_add_library(kv_shell_numbering
    SOURCES
        numbering.cpp numbering.h
        number_template.h
        register_kind.h
        stored_register.cpp stored_register.h
    LIBS Qt6::Core kv_platform_db kv_schema)
