korvelin_add_test(test_lists
    SOURCES records_test.cpp row_version_test.cpp shown_row_check_test.cpp helpers_test.cpp dictionary_open_test.cpp
    LIBS kv_lists_helpers kv_schema)
