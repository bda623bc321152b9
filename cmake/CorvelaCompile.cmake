# Warning set and sanitizers applied to every target of ours (not to imported ones).
# -Wnull-dereference stays out of optimised builds: there GCC 12 reports a pointer in every
# coroutine frame that the code has already checked (dozens of false alarms per build).
add_library(corvela_options INTERFACE)
target_compile_options(corvela_options INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wcast-align
  -Woverloaded-virtual $<$<CONFIG:Debug>:-Wnull-dereference> -Wimplicit-fallthrough -Wformat=2
  -Wmisleading-indentation -Wsuggest-override -Wno-missing-field-initializers
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local -Wduplicated-cond -Wduplicated-branches -Wlogical-op>
  $<$<CXX_COMPILER_ID:Clang>:-Wshadow>
  # In a batched build every source is an included file, where GCC warns about each
  # coroutine frame holding a file-local type.
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<BOOL:${CMAKE_UNITY_BUILD}>>:-Wno-subobject-linkage>)
# __FILE__, which every log call, assertion and test check of a Debug build expands, names the
# source from the checkout's root: the same source then compiles to the same text in any
# worktree, and ccache serves one worktree's results to the next instead of missing on the path.
target_compile_options(corvela_options INTERFACE -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
target_compile_definitions(corvela_options INTERFACE
  QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG_OUTPUT>)
# Test and bench code is built with AddressSanitizer only: the undefined-behaviour checks
# doubled the compile time of a test batch, and the product code they exercise keeps them.
define_property(TARGET PROPERTY CORVELA_TEST_CODE INHERITED
  BRIEF_DOCS "Code that only tests or measures the product"
  FULL_DOCS "Set on the tests and bench folders; such targets skip the undefined-behaviour checks.")
if(CORVELA_SANITIZE)
  target_compile_options(corvela_options INTERFACE
    $<IF:$<BOOL:$<TARGET_PROPERTY:CORVELA_TEST_CODE>>,-fsanitize=address,-fsanitize=address$<COMMA>undefined>
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined
    # clang 14 cannot emit the function-type check beside line tables ("Cannot represent a
    # difference across sections"); GCC has no such check either.
    $<$<CXX_COMPILER_ID:Clang>:-fno-sanitize=function>)
  target_link_options(corvela_options INTERFACE -fsanitize=address,undefined)
endif()
