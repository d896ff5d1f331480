# ksv_find_test_tool(<variable> PACKAGE <debian package> NAMES <name>... [HINTS <dir>...]
#                    [NO_DEFAULT_PATH])
#
# Finds a program that some tests run; <variable>_FOUND tells whether it was. A missing one stops
# no configuration: <variable> then holds the program's plain name, and the test `missing_<name>` fails saying which package brings it. The
# tests that need the program name it with ksv_tests_need_tool, so CTest runs none of them and
# says they wait on that test.
function(ksv_find_test_tool variable)
    cmake_parse_arguments(TOOL "NO_DEFAULT_PATH" "PACKAGE" "NAMES;HINTS" ${ARGN})
    list(GET TOOL_NAMES 0 name)
    set(where)
    if(TOOL_NO_DEFAULT_PATH)
        set(where NO_DEFAULT_PATH)
    endif()
    find_program(${variable}_PROGRAM NAMES ${TOOL_NAMES} HINTS ${TOOL_HINTS} ${where})
    if(${variable}_PROGRAM)
        set(${variable} ${${variable}_PROGRAM} PARENT_SCOPE)
        set(${variable}_FOUND TRUE PARENT_SCOPE)
        return()
    endif()
    set(${variable} ${name} PARENT_SCOPE)
    set(${variable}_FOUND FALSE PARENT_SCOPE)
    set(missing missing_${name})
    if(NOT TEST ${missing})
        add_test(NAME ${missing} COMMAND sh -c
            "echo '${name} não foi encontrado: instale o pacote ${TOOL_PACKAGE} (./test instala os de tools/packages.txt).' >&2; exit 1")
        set_tests_properties(${missing} PROPERTIES FIXTURES_SETUP tool_${name} LABELS tools)
    endif()
endfunction()

# ksv_tests_need_tool(<name>... [TESTS <test>...]): the tests given, or every test of the current
# folder, run only when each program named was found.
function(ksv_tests_need_tool)
    cmake_parse_arguments(NEED "" "" "TESTS" ${ARGN})
    if(NOT NEED_TESTS)
        get_property(NEED_TESTS DIRECTORY PROPERTY TESTS)
    endif()
    set(fixtures)
    foreach(name IN LISTS NEED_UNPARSED_ARGUMENTS)
        list(APPEND fixtures tool_${name})
    endforeach()
    foreach(test IN LISTS NEED_TESTS)
        if(NOT test MATCHES "^missing_")
            set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED ${fixtures})
        endif()
    endforeach()
endfunction()
