# Shared build settings: warnings, sanitizers and the helpers that add libraries and tests.

set(KORVELIN_WARNINGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
    -Woverloaded-virtual -Wcast-qual -Wformat=2)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND KORVELIN_WARNINGS -Wshadow=local)
endif()
if(KORVELIN_WERROR)
    list(APPEND KORVELIN_WARNINGS -Werror)
endif()

if(KORVELIN_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(KORVELIN_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "KORVELIN_FUZZ needs clang (CXX=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

add_library(korvelin_options INTERFACE)
target_compile_options(korvelin_options INTERFACE ${KORVELIN_WARNINGS})
target_compile_definitions(korvelin_options INTERFACE
    QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER
    KORVELIN_VERSION="${PROJECT_VERSION}"
    KORVELIN_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    KORVELIN_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    KORVELIN_VERSION_PATCH=${PROJECT_VERSION_PATCH})

# Headers are included by their path under src/ (or tools/): "platform/db/database.h". There is
# no include path common to every target: each library gets an include folder of its own in the
# build tree, holding links to the headers it lists, and passes it on only to what links it. A
# header of a library that is not linked (a higher layer) is therefore not found.
set(KORVELIN_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include)

# korvelin_add_library(NAME SOURCES ... LIBS ...)
function(korvelin_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    if(KORVELIN_SHARED_LIBS)
        add_library(${name} SHARED ${ARG_SOURCES})
    else()
        add_library(${name} STATIC ${ARG_SOURCES})
    endif()
    target_link_libraries(${name} PUBLIC korvelin_options ${ARG_LIBS})
    set(include_dir ${KORVELIN_INCLUDE_ROOT}/${name})
    file(REMOVE_RECURSE ${include_dir})
    file(MAKE_DIRECTORY ${include_dir})
    foreach(source IN LISTS ARG_SOURCES)
        if(NOT source MATCHES "\\.h$")
            continue()
        endif()
        get_filename_component(header ${source} ABSOLUTE)
        file(RELATIVE_PATH under_src ${PROJECT_SOURCE_DIR}/src ${header})
        file(RELATIVE_PATH under_tools ${PROJECT_SOURCE_DIR}/tools ${header})
        if(NOT under_src MATCHES "^\\.\\.")
            set(relative ${under_src})
        elseif(NOT under_tools MATCHES "^\\.\\.")
            set(relative ${under_tools})
        else()
            message(FATAL_ERROR "${name}: header ${source} lies outside src/ and tools/")
        endif()
        get_filename_component(link_dir ${include_dir}/${relative} DIRECTORY)
        file(MAKE_DIRECTORY ${link_dir})
        file(CREATE_LINK ${header} ${include_dir}/${relative} SYMBOLIC)
    endforeach()
    target_include_directories(${name} PUBLIC ${include_dir})
endfunction()

# korvelin_add_test(NAME SOURCES ... LIBS ... [RUNNER script]): one GoogleTest executable, run by
# ctest with the offscreen platform and its own XDG folders; with a RUNNER, ctest runs the script
# with the executable as its argument (a script that gives the program a display of its own).
function(korvelin_add_test name)
    cmake_parse_arguments(ARG "" "RUNNER" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE korvelin_options korvelin_testsupport ${ARG_LIBS}
                          GTest::gtest GTest::gmock)
    if(KORVELIN_UNITY_TESTS)
        # A fixture in an anonymous namespace of a test file is fine; in the combined file GCC
        # takes it for a type of an included header.
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
        target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
    if(ARG_RUNNER)
        add_test(NAME ${name} COMMAND ${ARG_RUNNER} $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVELIN_DATA_DIR=${PROJECT_SOURCE_DIR}/data"
        TIMEOUT 600)
endfunction()

# korvelin_add_program(NAME SOURCES ... LIBS ...): a program of the suite. Every program is built
# into bin/ of the build folder and installed into bin/ of the prefix, so that each finds the
# others beside its own executable in both places.
function(korvelin_add_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE korvelin_options ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
    install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()
