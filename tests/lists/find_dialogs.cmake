korvelin_add_test(test_lists_filters
    SOURCES saved_filter_test.cpp
    LIBS kv_lists_filters kv_schema)
korvelin_add_test(test_lists_finddialogs
    SOURCES find_dialogs_test.cpp
    LIBS kv_lists_finddialogs kv_schema kv_platform_dialogs)
