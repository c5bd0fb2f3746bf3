# Build helpers shared by every folder.  A folder's CMakeLists.txt uses only
# mj_library, mj_tests, mj_fuzzer and mj_benchmark.

option(MJ_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(MJ_FUZZ "clang build of the libFuzzer targets (ASan + UBSan)" OFF)
option(MJ_TSAN "Build with ThreadSanitizer (for the tests that run threads)" OFF)
# The table view's bookkeeping checked after every notification (a fault is
# logged and stops the program): on in the sanitizer build, off elsewhere.
set(mj__table_check_default OFF)
if(MJ_SANITIZE)
  set(mj__table_check_default ON)
endif()
option(MJ_TABLE_CHECK "Check the table view after every notification" ${mj__table_check_default})

# Each target's sources are compiled in batches of a dozen: the headers
# (GoogleTest's above all) are parsed once per batch, not once per file, which
# takes about half the compile time away.  The sources keep their own names in
# anonymous namespaces apart for it.
option(MJ_UNITY "Compile each target's sources in batches" ON)
if(MJ_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  # 0 puts a whole target in one batch: a build that way shows every pair of
  # files whose names would meet in some batch.
  set(MJ_UNITY_BATCH 12 CACHE STRING "Sources per batch (0: a target in one)")
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${MJ_UNITY_BATCH})
endif()

set(MJ_IS_CLANG OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(MJ_IS_CLANG ON)
endif()

# One cast style: named casts only (-Wold-style-cast refuses C-style casts).
set(MJ_WARNING_OPTIONS -Wall -Wextra -Wshadow -Wconversion -Wold-style-cast -Werror)
if(MJ_IS_CLANG)
  # clang's -Wconversion also takes in sign changes, which GCC's leaves out;
  # both compilers hold the code to the same set.
  list(APPEND MJ_WARNING_OPTIONS -Wno-sign-conversion)
endif()

set(MJ_COMPILE_OPTIONS ${MJ_WARNING_OPTIONS})
if(MJ_UNITY AND NOT MJ_IS_CLANG)
  # A test fixture in an anonymous namespace is fine in its own file; GCC
  # warns about it once the file is included into a batch.
  list(APPEND MJ_COMPILE_OPTIONS -Wno-subobject-linkage)
endif()
if(MJ_IS_CLANG)
  # clang has no GBK execution character set: it compiles escaped copies of
  # the sources (see tools/gbkescape), so every build runs on the same bytes.
  set(MJ_ESC_DIR ${CMAKE_BINARY_DIR}/gbk)
else()
  # GB18030 encodes every GBK character with the same bytes, and unlike GBK it
  # can also encode the odd non-GBK character in library headers (<chrono>
  # holds "µs"), which would otherwise stop the compile.  Our own literals
  # stay GBK: the clang escaper refuses any character GBK cannot encode.
  list(APPEND MJ_COMPILE_OPTIONS -finput-charset=UTF-8 -fexec-charset=GB18030)
endif()

if(MJ_FUZZ)
  if(NOT MJ_IS_CLANG)
    message(FATAL_ERROR "MJ_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(MJ_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(MJ_SANITIZE)
  # UndefinedBehaviorSanitizer without its null and alignment checks: GCC
  # takes three times as long over a source with them at -O2, a null access
  # still stops the test (AddressSanitizer reports the fault with its stack),
  # and the clang fuzz build keeps both checks.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=null,alignment -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
# The checking builds keep line tables only: enough for every report's stack,
# and about a quarter less compile time than full debug information. -O1 is
# what the sanitizers are made for, and half the compile time of -O2 with
# them.
if(MJ_SANITIZE OR MJ_TSAN)
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
elseif(MJ_FUZZ)
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -gline-tables-only -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -gline-tables-only -DNDEBUG")
endif()

# The test binaries that hold suites starting threads (see mj_tests).
add_custom_target(mj_thread_tests)
# The libFuzzer targets of the clang fuzz build (see mj_fuzzer): what
# scripts/fuzz.sh builds, without the tools and the generated resources.
add_custom_target(mj_fuzzers)

# The folders of the code are those of the layer table (docs/layers.txt),
# lowest layer first: scripts/check.sh holds every C++ file git knows of to a
# folder of it, so a new folder joins the table, the build and the escaped
# headers at once and none of them can be left without it.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/layers.txt)
file(STRINGS ${PROJECT_SOURCE_DIR}/docs/layers.txt mj__layer_lines REGEX "^[^#]*:")
set(MJ_LAYER_FOLDERS)
set(MJ_CODE_FOLDERS)
foreach(line ${mj__layer_lines})
  string(REGEX REPLACE ":.*" "" folder "${line}")
  string(STRIP "${folder}" folder)
  list(APPEND MJ_LAYER_FOLDERS ${folder})
  # In a clang build the headers of each top folder are escaped.
  string(REGEX REPLACE "/.*" "" top "${folder}")
  list(APPEND MJ_CODE_FOLDERS ${top})
endforeach()
list(REMOVE_DUPLICATES MJ_CODE_FOLDERS)
if(NOT MJ_LAYER_FOLDERS)
  message(FATAL_ERROR "docs/layers.txt names no folder")
endif()

# In a clang build every header of the code folders is escaped once into
# ${MJ_ESC_DIR}, mirroring the tree, and the include root points there; each
# compiled source is escaped beside them when a target first names it.
function(mj__setup_escape)
  if(NOT MJ_IS_CLANG)
    return()
  endif()
  # Built from the plain sources before anything is escaped: none of them
  # holds a non-ASCII literal.
  add_executable(gbkescape ${PROJECT_SOURCE_DIR}/tools/gbkescape/main.cpp
                           ${PROJECT_SOURCE_DIR}/tools/gbkescape/GbkEscape.cpp
                           ${PROJECT_SOURCE_DIR}/platform/base/Gbk.cpp)
  target_include_directories(gbkescape PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(gbkescape PRIVATE ${MJ_WARNING_OPTIONS} -fno-sanitize=all)
  target_link_options(gbkescape PRIVATE -fno-sanitize=all)
  set(globs)
  foreach(dir ${MJ_CODE_FOLDERS})
    foreach(ext h hpp inc)
      list(APPEND globs ${PROJECT_SOURCE_DIR}/${dir}/*.${ext})
    endforeach()
  endforeach()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${globs})
  set(outputs)
  foreach(f ${files})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
    if(rel MATCHES "^build" OR rel MATCHES "/tests/data/")
      continue()
    endif()
    mj__escape_rule(out ${f})
    list(APPEND outputs ${out})
  endforeach()
  add_custom_target(mj_escape_all DEPENDS ${outputs})
endfunction()

function(mj__escape_rule out f)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
  set(o ${MJ_ESC_DIR}/${rel})
  get_property(done GLOBAL PROPERTY "MJ_ESC:${o}")
  if(NOT done)
    get_filename_component(outdir ${o} DIRECTORY)
    add_custom_command(OUTPUT ${o}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
      COMMAND gbkescape ${f} ${o} ${f}
      DEPENDS ${f} gbkescape
      COMMENT "gbkescape ${rel}" VERBATIM)
    set_property(GLOBAL PROPERTY "MJ_ESC:${o}" TRUE)
  endif()
  set(${out} ${o} PARENT_SCOPE)
endfunction()

# fuzz/ and bench/ files may be named from the project root or from the
# calling folder.
function(mj__resolve out path)
  get_filename_component(a ${path} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
  if(NOT EXISTS ${a})
    get_filename_component(a ${path} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(${out} ${a} PARENT_SCOPE)
endfunction()

# Absolute paths of the files a target compiles (escaped copies under clang).
function(mj__sources out)
  set(result)
  foreach(s ${ARGN})
    get_filename_component(abs ${s} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(MJ_IS_CLANG)
      mj__escape_rule(abs ${abs})
    endif()
    list(APPEND result ${abs})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(mj__common target)
  target_compile_options(${target} PRIVATE ${MJ_COMPILE_OPTIONS})
  if(MJ_IS_CLANG)
    target_include_directories(${target} PUBLIC ${MJ_ESC_DIR})
    add_dependencies(${target} mj_escape_all)
  else()
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

# mj_library(<target> SOURCES <files...> [DEPS <targets...>])
function(mj_library target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  mj__sources(srcs ${A_SOURCES})
  add_library(${target} STATIC ${srcs})
  mj__common(${target})
  if(A_DEPS)
    target_link_libraries(${target} PUBLIC ${A_DEPS})
  endif()
endfunction()

# What every test process gets, so that `ctest` in a build folder runs as
# scripts/test.sh does: no display or sound device, and the sanitizers'
# reports stop the test.
set(MJ_TEST_ENVIRONMENT SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy)
if(MJ_SANITIZE)
  list(APPEND MJ_TEST_ENVIRONMENT ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
       UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)
elseif(MJ_TSAN)
  list(APPEND MJ_TEST_ENVIRONMENT TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1)
endif()

# mj__add_gtest(<name> <target> <labels> <shards> <seconds> [gtest args...])
# One CTest test per shard of the binary: each runs its share of the tests
# in one process (GoogleTest's own sharding), so a process and its fixtures
# start once per shard and not once per test. <seconds> is the test's
# expected time in all (a shard's is its share): CTest starts the longest
# first when it has not timed them yet.
function(mj__add_gtest name target labels shards seconds)
  if(shards GREATER 1)
    math(EXPR last "${shards} - 1")
    math(EXPR share "(${seconds} + ${shards} - 1) / ${shards}")
    foreach(i RANGE ${last})
      add_test(NAME ${name}/${i} COMMAND ${target} ${ARGN})
      set_tests_properties(${name}/${i} PROPERTIES LABELS "${labels}" COST ${share} TIMEOUT 1800
        ENVIRONMENT "${MJ_TEST_ENVIRONMENT};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${target} ${ARGN})
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" COST ${seconds} TIMEOUT 1800
      ENVIRONMENT "${MJ_TEST_ENVIRONMENT}")
  endif()
endfunction()

# mj_tests(<target> LABEL <label> SOURCES <files...> [DEPS <targets...>]
#          [THREAD_SUITES <suites...>] [SHARDS <n>] [SECONDS <s>])
# The binary is one CTest test named <target>, or <n> named <target>/<i> when
# SHARDS splits a long one (its .thread test too); SECONDS is about what the
# whole binary (or its .thread test) takes in the sanitizer build, so that
# the longest start first. Run a single test with the
# binary itself: <target> --gtest_filter=Suite.Name.
# THREAD_SUITES names the suites whose tests start threads: they run as the
# test <target>.thread, which carries the label `thread` as well, and the
# target joins mj_thread_tests, which `scripts/test.sh --thread` builds and
# runs under ThreadSanitizer. <target>.thread_suites fails when those names
# match no test, rather than leaving the ThreadSanitizer run silently smaller.
function(mj_tests target)
  cmake_parse_arguments(A "" "LABEL;SHARDS;SECONDS" "SOURCES;DEPS;THREAD_SUITES" ${ARGN})
  if(MJ_FUZZ)
    return()
  endif()
  mj__sources(srcs ${A_SOURCES})
  add_executable(${target} ${srcs})
  mj__common(${target})
  # Test sources are compiled unoptimised: they are most of the compile time
  # and half as slow to build at -O0, while the code under test keeps the
  # build's own optimisation in its libraries.
  target_compile_options(${target} PRIVATE -O0)
  if(MJ_SANITIZE)
    # UndefinedBehaviorSanitizer is for the code under test: on the tests' own
    # code it would add a quarter to their compile time and find nothing.
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
  target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gtest_main GTest::gmock)
  if(NOT A_SHARDS)
    set(A_SHARDS 1)
  endif()
  if(NOT A_SECONDS)
    set(A_SECONDS 5)
  endif()
  if(NOT A_THREAD_SUITES)
    mj__add_gtest(${target} ${target} "${A_LABEL}" ${A_SHARDS} ${A_SECONDS})
    return()
  endif()
  list(TRANSFORM A_THREAD_SUITES APPEND ".*" OUTPUT_VARIABLE patterns)
  list(JOIN patterns ":" filter)
  mj__add_gtest(${target} ${target} "${A_LABEL}" ${A_SHARDS} ${A_SECONDS} --gtest_filter=-${filter})
  mj__add_gtest(${target}.thread ${target} "${A_LABEL};thread" ${A_SHARDS} ${A_SECONDS} --gtest_filter=${filter})
  add_test(NAME ${target}.thread_suites COMMAND ${target} --gtest_list_tests --gtest_filter=${filter})
  # A listed test is a line indented by two spaces.
  set_tests_properties(${target}.thread_suites PROPERTIES LABELS "${A_LABEL};thread"
    ENVIRONMENT "${MJ_TEST_ENVIRONMENT}" PASS_REGULAR_EXPRESSION "\n  [A-Za-z_]")
  add_dependencies(mj_thread_tests ${target})
endfunction()

# mj_fuzzer(<name> SOURCE <fuzz/name.cpp> [DEPS <targets...>])
# The clang fuzz build makes a libFuzzer binary <build>/fuzz/<name>; every
# other build makes <name>_replay, which CTest runs over fuzz/corpus/<name>.
function(mj_fuzzer name)
  cmake_parse_arguments(A "" "SOURCE" "DEPS" ${ARGN})
  mj__resolve(src ${A_SOURCE})
  mj__sources(srcs ${src})
  if(MJ_FUZZ)
    add_executable(${name} ${srcs})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    add_dependencies(mj_fuzzers ${name})
  else()
    mj__sources(driver ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    set(corpus ${name})
    set(name ${name}_replay)
    add_executable(${name} ${srcs} ${driver})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    add_test(NAME fuzz_replay_${corpus}
             COMMAND ${name} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${corpus})
    set_tests_properties(fuzz_replay_${corpus} PROPERTIES LABELS fuzz ENVIRONMENT "${MJ_TEST_ENVIRONMENT}")
  endif()
  mj__common(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_property(GLOBAL APPEND PROPERTY MJ_FUZZERS ${name})
endfunction()

# mj_benchmark(<name> SOURCES <bench/name.cpp ...> [DEPS <targets...>])
function(mj_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(MJ_FUZZ OR MJ_SANITIZE OR MJ_TSAN)
    return()
  endif()
  set(abs)
  foreach(s ${A_SOURCES})
    mj__resolve(a ${s})
    list(APPEND abs ${a})
  endforeach()
  mj__sources(srcs ${abs})
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  mj__common(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
endfunction()
