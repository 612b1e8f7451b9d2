# Where `cmake --install` puts the programs and what a Linux desktop reads about them: the desktop entry,
# the AppStream description, the icons, the manual page and the shell completion.
include(GNUInstallDirs)
# Folders made by the installation are rwxr-xr-x whatever the umask of whoever installs or packages.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(PLIVRA_APP_ID "app.plivra.Plivra")
# The day this version was released: shown by software centres and written into the package's changelog.
# Change it together with the project's VERSION.
set(PLIVRA_RELEASE_DATE "2026-12-16")

install(TARGETS plivra plivra-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${PROJECT_SOURCE_DIR}/resources/plivra.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        RENAME ${PLIVRA_APP_ID}.desktop)

configure_file(${PROJECT_SOURCE_DIR}/packaging/metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${PLIVRA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${PLIVRA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icons: the drawing itself, and the bitmap sizes that panels and menus pick from, rendered from it at
# build time so that they never drift from the drawing.
install(FILES ${PROJECT_SOURCE_DIR}/resources/plivra.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${PLIVRA_APP_ID}.svg)
find_program(PLIVRA_RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_files)
foreach(size 16 24 32 48 64 128 256 512)
    set(icon_dir ${PROJECT_BINARY_DIR}/icons/hicolor/${size}x${size}/apps)
    set(icon ${icon_dir}/${PLIVRA_APP_ID}.png)
    add_custom_command(OUTPUT ${icon}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
        COMMAND ${PLIVRA_RSVG_CONVERT} --width ${size} --height ${size} --keep-aspect-ratio
                --output ${icon} ${PROJECT_SOURCE_DIR}/resources/plivra.svg
        DEPENDS ${PROJECT_SOURCE_DIR}/resources/plivra.svg
        COMMENT "Rendering the ${size}x${size} icon"
        VERBATIM)
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    list(APPEND icon_files ${icon})
endforeach()

# The manual pages, compressed the way Debian keeps them (gzip -9n: no name, no time stamp).
set(man_pages)
foreach(page plivra plivra-cli)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/${page}.1.in ${PROJECT_BINARY_DIR}/packaging/${page}.1 @ONLY)
    set(man_page ${PROJECT_BINARY_DIR}/packaging/${page}.1.gz)
    add_custom_command(OUTPUT ${man_page}
        COMMAND gzip -9n -c ${PROJECT_BINARY_DIR}/packaging/${page}.1 > ${man_page}
        DEPENDS ${PROJECT_BINARY_DIR}/packaging/${page}.1
        COMMENT "Compressing the manual page of ${page}")
    install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    list(APPEND man_pages ${man_page})
endforeach()

add_custom_target(plivra_desktop_files ALL DEPENDS ${icon_files} ${man_pages})

install(FILES ${PROJECT_SOURCE_DIR}/packaging/plivra-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME plivra-cli)
