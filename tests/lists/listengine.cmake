korvelin_add_test(test_lists_move
    SOURCES moveregister_test.cpp
    LIBS kv_lists_move)
