# The Windows application: plivra.exe with the whole interface, its resources (icon, manifest, version), the
# folder it runs from (the DLLs and Qt plug-ins it loads, Qt's own translations, qt.conf), and what is handed
# out: a zip of that folder and an installer made with NSIS (packaging/windows). Included by
# cmake/PlivraWindows.cmake after the engine and plivra-cli.

include(${PROJECT_SOURCE_DIR}/cmake/PlivraInterface.cmake)

plivra_windows_resources(plivra plivra.exe "Plivra" ${PLIVRA_WINDOWS_PACKAGING}/plivra.manifest)

# What a Qt program of the interface loads besides the DLLs it names: the windows platform plug-in, the
# Windows 10/11 style, the TLS backend of the system's Schannel for the backend's HTTPS (nothing of
# OpenSSL), and Qt's standard texts in Spanish and Catalan (English needs none). qt.conf pins Qt's folders
# to the program's own, so nothing is looked for at the paths where the SDK was built.
set(PLIVRA_QT_PLUGINS platforms/qwindows.dll styles/qwindowsvistastyle.dll tls/qschannelbackend.dll)
set(PLIVRA_QT_TRANSLATIONS)
foreach(language ca es)
    set(qm ${QT_HOST_PATH}/share/qt6/translations/qtbase_${language}.qm)
    if(NOT EXISTS ${qm})
        message(FATAL_ERROR "Qt's ${language} texts not found at ${qm}; install qt6-translations-l10n (scripts/setup)")
    endif()
    list(APPEND PLIVRA_QT_TRANSLATIONS ${qm})
endforeach()

# plivra_deploy_interface(TARGET): beside TARGET what plivra_deploy_dlls puts there, and the plug-ins,
# translations and qt.conf above, so that it runs under wine as built.
function(plivra_deploy_interface target)
    plivra_deploy_dlls(${target})
    set(commands)
    foreach(plugin IN LISTS PLIVRA_QT_PLUGINS)
        get_filename_component(folder ${plugin} DIRECTORY)
        list(APPEND commands COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/${folder}
                             COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PLIVRA_WINDOWS_SDK}/plugins/${plugin}
                                     $<TARGET_FILE_DIR:${target}>/${folder}/)
    endforeach()
    add_custom_command(TARGET ${target} POST_BUILD ${commands}
        COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/translations
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PLIVRA_QT_TRANSLATIONS} $<TARGET_FILE_DIR:${target}>/translations/
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PLIVRA_WINDOWS_PACKAGING}/qt.conf $<TARGET_FILE_DIR:${target}>/
        VERBATIM)
endfunction()
plivra_deploy_interface(plivra)

# The folder as it is handed out: `cmake --install build-windows --prefix DIR --strip` (the windows_dist
# target below). Every file here is listed by name; the installer's uninstaller removes exactly these.
install(TARGETS plivra plivra-cli RUNTIME DESTINATION .)
# Qt's libraries by name: the engine links QtConcurrent, whose run() lives in its headers and QtCore's
# thread pool, so neither program imports it. The windows_deployment test fails when a program imports a
# DLL missing here (QtConcurrent's map and filter would), or when one here is loaded by nothing.
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
              $<TARGET_FILE:Qt6::Network>
              ${PLIVRA_MINGW_RUNTIME_DLLS} ${PLIVRA_SDK_DLLS}
              ${PLIVRA_WINDOWS_PACKAGING}/qt.conf DESTINATION .)
foreach(plugin IN LISTS PLIVRA_QT_PLUGINS)
    get_filename_component(folder ${plugin} DIRECTORY)
    install(FILES ${PLIVRA_WINDOWS_SDK}/plugins/${plugin} DESTINATION ${folder})
endforeach()
install(FILES ${PLIVRA_QT_TRANSLATIONS} DESTINATION translations)
install(FILES ${PLIVRA_WINDOWS_PACKAGING}/notices.txt DESTINATION .)

# `cmake --build --preset windows --target windows_dist`: build-windows/dist/ gets the folder, its zip and
# the installer (packaging/windows/make_dist.cmake).
find_program(PLIVRA_MAKENSIS makensis)
if(NOT PLIVRA_MAKENSIS)
    message(FATAL_ERROR "makensis not found; install Debian's nsis (scripts/setup with PLIVRA_SETUP_EXTRA=windows)")
endif()
set(PLIVRA_DIST_DIR ${PROJECT_BINARY_DIR}/dist)
set(PLIVRA_DIST_NAME Plivra-${PROJECT_VERSION}-windows-x64)
add_custom_target(windows_dist
    COMMAND ${CMAKE_COMMAND} -DBINARY_DIR=${PROJECT_BINARY_DIR} -DDIST_DIR=${PLIVRA_DIST_DIR}
            -DDIST_NAME=${PLIVRA_DIST_NAME} -DVERSION=${PROJECT_VERSION} -DPUBLISHER=${PLIVRA_PUBLISHER}
            -DWEBSITE=${PLIVRA_WEBSITE_URL} -DPACKAGING=${PLIVRA_WINDOWS_PACKAGING} -DMAKENSIS=${PLIVRA_MAKENSIS}
            -DSTRIP=${CMAKE_STRIP} -P ${PLIVRA_WINDOWS_PACKAGING}/make_dist.cmake
    DEPENDS plivra plivra-cli
    COMMENT "Making the Windows zip and installer in ${PLIVRA_DIST_DIR}"
    VERBATIM)

if(NOT PLIVRA_BUILD_TESTS)
    return()
endif()

# The handed-out folder loads exactly what it holds: tests/app/windows_deployment_check.cmake.
add_test(NAME windows_deployment
         COMMAND ${CMAKE_COMMAND} -DSTAGE=${PLIVRA_DIST_DIR}/${PLIVRA_DIST_NAME}
                 -DOBJDUMP=${CMAKE_OBJDUMP} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                 -DBINARY_DIR=${PROJECT_BINARY_DIR} -P ${PROJECT_SOURCE_DIR}/tests/app/windows_deployment_check.cmake)

# The offscreen pictures of every screen (scripts/screens), from the Windows build: under wine the
# windows platform plug-in draws into an X display (Xvfb), which the test helpers' backend and window
# drivers need as they do on Linux. Their file helpers (POSIX calls) are not needed here.
add_executable(render_screens ${PROJECT_SOURCE_DIR}/tests/app/render_screens.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/app_root.cpp ${PROJECT_SOURCE_DIR}/tests/support/loopback_port.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/postgrest_server.cpp)
target_include_directories(render_screens PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(render_screens PRIVATE plivra_compile_settings plivra_app Qt6::Network Qt6::Test)
plivra_deploy_interface(render_screens)

# A picture of the whole screen under wine, for the installer's check (scripts/windows-installer-check).
add_executable(grab_screen ${PROJECT_SOURCE_DIR}/tests/app/grab_screen.cpp)
target_link_libraries(grab_screen PRIVATE plivra_compile_settings Qt6::Gui)
plivra_deploy_interface(grab_screen)

# What plivra.exe takes from Windows (tests/app/test_windows_app.cpp), once per display language.
add_executable(test_windows_app ${PROJECT_SOURCE_DIR}/tests/app/test_windows_app.cpp)
target_link_libraries(test_windows_app PRIVATE plivra_compile_settings plivra_app plivra_platform_gui Qt6::Test version)
plivra_deploy_interface(test_windows_app)
# Its windows are never shown: Qt's minimal platform, beside it in the build only (not in what is handed out).
add_custom_command(TARGET test_windows_app POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PLIVRA_WINDOWS_SDK}/plugins/platforms/qminimal.dll
            $<TARGET_FILE_DIR:test_windows_app>/platforms/
    VERBATIM)
foreach(case IN ITEMS "es_ES.UTF-8:es" "ca_ES.UTF-8:ca" "en_GB.UTF-8:en")
    string(REPLACE ":" ";" case "${case}")
    list(GET case 0 lang)
    list(GET case 1 expected)
    add_test(NAME test_windows_app_${expected} COMMAND test_windows_app)
    set_tests_properties(test_windows_app_${expected} PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=minimal;LANG=${lang};LC_ALL=;PLIVRA_EXPECTED_LANGUAGE=${expected};PLIVRA_EXE=$<TARGET_FILE:plivra>")
endforeach()
