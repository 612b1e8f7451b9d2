# The layers of the interface above the engine and the plivra program, for the Linux build (src/CMakeLists.txt)
# and the Windows build (cmake/PlivraWindowsApp.cmake) alike. Expects plivra_engine, plivra_platform,
# plivra_platform_gui and plivra_build_settings.

# plivra_include_root(TARGET FOLDER...): the interface's code includes headers by folder ("common/theme.h",
# "screens/home.h"). Rather than all of src/, a target gets an include root that holds links to its own FOLDERs
# only; it sees the folders of the targets below it through theirs. A header of a layer above is on no include
# path of the layers beneath, so including it does not compile.
function(plivra_include_root target)
    set(root ${PROJECT_BINARY_DIR}/src/include/${target})
    file(MAKE_DIRECTORY ${root})
    foreach(folder IN LISTS ARGN)
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC ${root})
endfunction()

# The interface includes the engine's headers as "manager/file_manager.h", "manager/run/organize_run.h".
plivra_include_root(plivra_engine manager)
add_subdirectory(${PROJECT_SOURCE_DIR}/src/backend ${PROJECT_BINARY_DIR}/src/backend)

# The Qt Widgets interface, in three layers, each linking only what lies below it:
#   plivra_shared_ui  the controls and services every screen uses (common, components, localization, model);
#                     Qt Widgets only, it knows neither the engine nor any screen
#   plivra_screens    the screens, on the shared interface, the engine, the platform and the backend
#   plivra_app        the window that composes the screens (src/app), under the plivra executable
add_library(plivra_shared_ui STATIC)
target_link_libraries(plivra_shared_ui PUBLIC plivra_compile_settings Qt6::Widgets)
plivra_include_root(plivra_shared_ui common components localization model)
foreach(dir localization common model components)
    add_subdirectory(${PROJECT_SOURCE_DIR}/src/${dir} ${PROJECT_BINARY_DIR}/src/${dir})
endforeach()

add_library(plivra_screens STATIC)
target_link_libraries(plivra_screens PUBLIC plivra_shared_ui plivra_engine plivra_platform plivra_backend
                                            plivra_build_settings)
plivra_include_root(plivra_screens screens)
add_subdirectory(${PROJECT_SOURCE_DIR}/src/screens ${PROJECT_BINARY_DIR}/src/screens)

add_library(plivra_app STATIC)
target_link_libraries(plivra_app PUBLIC plivra_screens)
plivra_include_root(plivra_app app)
add_subdirectory(${PROJECT_SOURCE_DIR}/src/app ${PROJECT_BINARY_DIR}/src/app)

# The program: the system's facilities registered, then the window of plivra_app.
add_executable(plivra WIN32 ${PROJECT_SOURCE_DIR}/src/app/main.cpp)
target_link_libraries(plivra PRIVATE plivra_compile_settings plivra_app plivra_platform_gui)
