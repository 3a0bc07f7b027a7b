# Moves correspondence entries between registers from a process of its own (two at once, or one
# killed between its moves).
add_executable(kv_move_worker move_worker.cpp)
target_link_libraries(kv_move_worker PRIVATE korvelin_options kv_lists_move kv_schema)

korvelin_add_test(test_lists_move
    SOURCES move_register_test.cpp
    LIBS kv_lists_move)
target_compile_definitions(test_lists_move PRIVATE KV_MOVE_WORKER="$<TARGET_FILE:kv_move_worker>")
add_dependencies(test_lists_move kv_move_worker)
korvelin_add_test(test_lists_window
    SOURCES list_window_test.cpp
    LIBS kv_lists_window kv_platform_dialogs)
korvelin_add_test(test_lists_environment
    SOURCES list_environment_test.cpp
    LIBS kv_lists_environment kv_schema)
