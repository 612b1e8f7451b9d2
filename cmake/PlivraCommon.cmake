# Compile settings shared by every target of the project: warnings, the Qt conventions the code keeps, and
# the sanitizers when asked for.
add_library(plivra_compile_settings INTERFACE)
# GCC 12 reports false "maybe uninitialized" warnings for std::optional<QString> at -O2.
target_compile_options(plivra_compile_settings INTERFACE -Wall -Wextra -pedantic -Wshadow=local
                                                         $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
if(PLIVRA_WERROR)
    target_compile_options(plivra_compile_settings INTERFACE -Werror)
endif()
target_compile_definitions(plivra_compile_settings INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_USE_QSTRINGBUILDER
    QT_NO_FOREACH)
if(PLIVRA_SANITIZE)
    target_compile_options(plivra_compile_settings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                             -fno-sanitize-recover=undefined)
    target_link_options(plivra_compile_settings INTERFACE -fsanitize=address,undefined)
endif()
if(PLIVRA_TSAN)
    target_compile_options(plivra_compile_settings INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(plivra_compile_settings INTERFACE -fsanitize=thread)
endif()

# add_plivra_test(NAME SOURCES file... LIBS target... [LABELS label...])
# One Qt Test executable, registered with CTest, run offscreen with a fixed language.
function(add_plivra_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE plivra_compile_settings Qt6::Test ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=en_US.UTF-8;LANGUAGE=en_US;LC_ALL=;TZ=Europe/Madrid"
        TIMEOUT 300)
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()
