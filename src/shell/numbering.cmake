# Document numbering: numbering settings, last and next numbers, templates, period checks.
korvelin_add_library(kv_shell_numbering
    SOURCES
        numbering.cpp numbering.h
        number_template.h
        register_kind.h
    LIBS Qt6::Core kv_platform_db kv_schema)
