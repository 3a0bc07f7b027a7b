korvelin_add_test(test_shell_layout
    SOURCES layout_test.cpp helpers_test.cpp
    LIBS kv_shell_layout kv_schema)
