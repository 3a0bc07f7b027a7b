korvelin_add_test(test_shell_guards SOURCES guards_test.cpp LIBS kv_shell_guards kv_schema)
target_include_directories(test_shell_guards PRIVATE ${PROJECT_SOURCE_DIR}/tests)
