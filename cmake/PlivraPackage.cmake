# The Debian package, made by `cpack` (see scripts/package) from what cmake/PlivraInstall.cmake installs.
set(PLIVRA_PACKAGE_MAINTAINER "Plivra <developers@plivra.app>" CACHE STRING "Maintainer of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plivra)
set(CPACK_PACKAGE_VENDOR Plivra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY plivra)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PLIVRA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
# dpkg-shlibdeps reads the libraries the programs link (Debian's Qt 6 among them) and writes Depends.
# The Material Icons font is compiled into the program, so its package is needed to build, not to run.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libavformat is opened while the programs run, at the first video (src/manager/avformat_date_reader.cpp),
# so dpkg-shlibdeps does not find it among the linked libraries: its package is named here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PLIVRA_PACKAGED_AVFORMAT REQUIRED libavformat)
string(REGEX MATCH "^[0-9]+" avformat_major "${PLIVRA_PACKAGED_AVFORMAT_VERSION}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libavformat${avformat_major}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "organize the photos and files of a folder into folders by date")
# The long description; CPack puts the summary above it, indents each line and writes "." for an empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Plivra puts the photos, videos and other files of one folder into folders
named after their date (year, month, day) inside another folder. A short
wizard walks through it: choose both folders, tick the kinds of files, pick
one of six date formats, copy or move, and read the summary with the files
that could not be placed. No file is ever overwritten.

The interface speaks English, Spanish and Catalan. The package also holds
plivra-cli, the same organizer for the terminal and for scripts, with JSON
output.")

# What Debian's policy asks of every package: the copyright in machine-readable form and the
# changelog, compressed without name or time stamp so that the package comes out the same each time.
execute_process(COMMAND date --utc --rfc-email --date "${PLIVRA_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE PLIVRA_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.Debian.in ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
               @ONLY)
set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog}
    COMMAND gzip -9n -c ${PROJECT_BINARY_DIR}/packaging/changelog.Debian > ${changelog}
    DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
    COMMENT "Compressing the package's changelog")
add_custom_target(plivra_package_docs ALL DEPENDS ${changelog})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/plivra)

include(CPack)
