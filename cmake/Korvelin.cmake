# Shared build settings: warnings, sanitizers and the helpers that add libraries and tests.

set(KORVELIN_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor
    -Woverloaded-virtual -Wcast-qual -Wformat=2)
if(KORVELIN_WERROR)
    list(APPEND KORVELIN_WARNINGS -Werror)
endif()

if(KORVELIN_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Every library and program of ours includes headers from the source root: "platform/db/...".
add_library(korvelin_options INTERFACE)
target_compile_options(korvelin_options INTERFACE ${KORVELIN_WARNINGS})
target_compile_definitions(korvelin_options INTERFACE
    QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER
    KORVELIN_VERSION="${PROJECT_VERSION}"
    KORVELIN_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    KORVELIN_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    KORVELIN_VERSION_PATCH=${PROJECT_VERSION_PATCH})
target_include_directories(korvelin_options INTERFACE ${PROJECT_SOURCE_DIR}/src)

# korvelin_add_library(NAME SOURCES ... LIBS ...)
function(korvelin_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC korvelin_options ${ARG_LIBS})
endfunction()

# korvelin_add_test(NAME SOURCES ... LIBS ...): one GoogleTest executable, run by ctest with
# the offscreen platform and its own XDG folders.
function(korvelin_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE korvelin_options korvelin_testsupport ${ARG_LIBS}
                          GTest::gtest GTest::gmock)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVELIN_DATA_DIR=${PROJECT_SOURCE_DIR}/data"
        TIMEOUT 600)
endfunction()
