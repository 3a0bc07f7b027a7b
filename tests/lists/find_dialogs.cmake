korvelin_add_test(test_lists_filters
    SOURCES saved_filter_test.cpp
    LIBS kv_lists_filters kv_schema)
korvelin_add_test(test_lists_finddialogs
    SOURCES find_dialogs_test.cpp
    LIBS kv_lists_finddialogs kv_schema kv_platform_dialogs)
korvelin_add_test(test_lists_search
    SOURCES list_search_test.cpp
    LIBS kv_lists_filters kv_registers_correspondence kv_registers_purchase kv_registers_other kv_contractors_rules
         kv_scheduler_notes kv_schema)
