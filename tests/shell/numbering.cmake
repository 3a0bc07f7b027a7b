korvelin_add_test(test_shell_numbering SOURCES numbering_test.cpp LIBS kv_shell_numbering kv_schema SQLite::SQLite3)
