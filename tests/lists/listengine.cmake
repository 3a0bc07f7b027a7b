korvelin_add_test(test_lists_move
    SOURCES moveregister_test.cpp
    LIBS kv_lists_move)
korvelin_add_test(test_lists_window
    SOURCES listwindow_test.cpp
    LIBS kv_lists_window kv_platform_dialogs)
korvelin_add_test(test_lists_environment
    SOURCES listenvironment_test.cpp
    LIBS kv_lists_environment kv_schema)
