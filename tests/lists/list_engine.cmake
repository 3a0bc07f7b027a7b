korvelin_add_test(test_lists_move
    SOURCES move_register_test.cpp
    LIBS kv_lists_move)
korvelin_add_test(test_lists_window
    SOURCES list_window_test.cpp
    LIBS kv_lists_window kv_platform_dialogs)
korvelin_add_test(test_lists_environment
    SOURCES list_environment_test.cpp
    LIBS kv_lists_environment kv_schema)
