# What `cmake --install` and the Debian package (scripts/package: cpack -G DEB) add
# beside the programs: icons, the AppStream entry, manual pages, shell completion and
# the package's own documents. The programs install themselves in their folders'
# CMakeLists, all into one bin folder, where each looks for its companions.
include(GNUInstallDirs)

set(BRINDLE_DATA ${PROJECT_SOURCE_DIR}/data)
set(BRINDLE_DESKTOP_ID brindle)
set(BRINDLE_APPSTREAM_ID example.marrowsoft.brindle)

# The icon's PNG sizes are drawn from the scalable one at build time.
find_program(BRINDLE_RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_svg ${PROJECT_SOURCE_DIR}/src/app/desktop/brindle.svg)
set(icon_outputs)
foreach(size 16 22 24 32 48 64 128 256)
    set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/brindle.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
        COMMAND ${BRINDLE_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${icon_svg}
        DEPENDS ${icon_svg} VERBATIM)
    list(APPEND icon_outputs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual pages and the changelog are shipped compressed, as Debian's policy wants.
find_program(BRINDLE_GZIP gzip REQUIRED)
function(brindle_gzipped source output)
    add_custom_command(OUTPUT ${output}
        COMMAND ${BRINDLE_GZIP} -9 -n -c ${source} > ${output}
        DEPENDS ${source} VERBATIM)
endfunction()
set(docs_folder ${CMAKE_BINARY_DIR}/package-docs)
file(MAKE_DIRECTORY ${docs_folder})
set(manual_pages)
foreach(program brindle brindle-cli glimmer tessel)
    brindle_gzipped(${BRINDLE_DATA}/man/${program}.1 ${docs_folder}/${program}.1.gz)
    list(APPEND manual_pages ${docs_folder}/${program}.1.gz)
endforeach()
brindle_gzipped(${BRINDLE_DATA}/changelog ${docs_folder}/changelog.gz)
add_custom_target(brindle_package_data ALL DEPENDS ${icon_outputs} ${manual_pages} ${docs_folder}/changelog.gz)

install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${BRINDLE_DATA}/${BRINDLE_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${BRINDLE_DATA}/completion/brindle-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${BRINDLE_DATA}/copyright ${docs_folder}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brindle)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brindle)
set(CPACK_PACKAGE_VENDOR "Marrow Software")
set(CPACK_PACKAGE_CONTACT "Marrow Software <support@marrowsoft.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.marrowsoft.example/)
# The libraries the programs link come from the binaries themselves (dpkg-shlibdeps);
# Qt's platform plugins are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "archiver of Yahoo! Groups")
# The summary above is the first line; CPack indents these lines as Debian wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Brindle keeps a local archive of the Yahoo! Groups a member belongs to: it
signs in as a browser would and stores each group's messages, files, photos
and attachments on disk, with an offline index and a full-text search.

The package holds the desktop program (brindle), its command-line front end
for scripted runs (brindle-cli), the picture viewer that shows the pictures
of a run as they arrive (glimmer) and the mail converter of the .msg format
(tessel).")
include(CPack)
