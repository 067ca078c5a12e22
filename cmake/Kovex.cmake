# Project-wide compile options and the two helpers every folder uses.

add_compile_options(-Wall -Wextra)
# GCC 12 reports impossible overlaps inside std::string at -O2 (a known false positive of its
# -Wrestrict); the warning says nothing about our code there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-restrict)
endif()
# A unity build compiles each source as if a header of the batch: the warning about a type from an
# unnamed namespace inside a class, meant for headers, would then speak of every source.
if(CMAKE_UNITY_BUILD)
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()
if(KV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# kv_library(<target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# One static library per folder that holds code. Headers are included from the repository root
# ("runtime/text/Text.h"), so every target sees the root as its include directory.
function(kv_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# kv_tests(<target> [POSTGRES] SOURCES ... [DEPS ...])
# One GoogleTest executable per tests/ folder; each test case is registered with CTest. POSTGRES: its
# tests join the PostgreSQL cluster the run starts once, instead of each starting its own.
function(kv_tests target)
    cmake_parse_arguments(ARG "POSTGRES" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
    set(postgres)
    if(ARG_POSTGRES)
        # A second variable goes through ENVIRONMENT_MODIFICATION: a list in ENVIRONMENT would be split.
        set(postgres FIXTURES_REQUIRED PgTestCluster
                     ENVIRONMENT_MODIFICATION "KV_PGTEST_CLUSTER=set:${KV_PGTEST_CLUSTER_FILE}")
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "KV_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}" ${postgres})
endfunction()
