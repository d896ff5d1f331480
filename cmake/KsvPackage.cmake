# ksv_add_package(<name> SOURCES ... [LINKS ...])
#
# A host package: a shared library whose file is named after the package (`_rtl.so`, `_vcl.so`,
# ...), built into the package directory so that the run-time loader finds it by name. Sources may
# include every package's public headers as "<package>/<Header>.h".
function(ksv_add_package name)
    cmake_parse_arguments(PKG "" "" "SOURCES;LINKS" ${ARGN})
    set(target ksv_${name})
    add_library(${target} SHARED ${PKG_SOURCES})
    set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME "_${name}")
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/host)
    string(TOUPPER ${name} upper)
    target_compile_definitions(${target} PRIVATE KSV_BUILD_${upper})
    target_link_libraries(${target} PUBLIC ${PKG_LINKS})
endfunction()

# ksv_add_test(<name> SOURCES ... LINKS ...)
# A Qt Test executable run by CTest under the offscreen platform.
function(ksv_add_test name)
    cmake_parse_arguments(TST "" "" "SOURCES;LINKS;LABELS" ${ARGN})
    add_executable(${name} ${TST_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ksv_test_exit ${TST_LINKS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KSV_PACKAGE_DIR=${KSV_PACKAGE_DIR}"
        LABELS "${TST_LABELS}")
endfunction()
