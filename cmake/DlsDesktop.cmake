# What the desktop and the package get besides the program: the user guide as HTML (from
# docs/*.md through cmark), the manual page, the MIME type of workspace files, and the
# package's copyright and Debian changelog (from CHANGELOG.md).

find_program(DLS_CMARK cmark REQUIRED)
set(DLS_GUIDE_DIR ${CMAKE_BINARY_DIR}/guide)
file(GLOB DLS_DOC_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md
     ${CMAKE_SOURCE_DIR}/docs/images/*.png)
add_custom_command(
    OUTPUT ${DLS_GUIDE_DIR}/guide.html
    COMMAND ${CMAKE_COMMAND} -DCMARK=${DLS_CMARK} -DDOCS=${CMAKE_SOURCE_DIR}/docs
            -DOUT=${DLS_GUIDE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/GuideHtml.cmake
    DEPENDS ${DLS_DOC_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/GuideHtml.cmake
    COMMENT "User guide as HTML" VERBATIM)

# Compressed as Debian wants them: best compression, no time stamp inside.
set(DLS_MAN_GZ ${CMAKE_BINARY_DIR}/dls.1.gz)
add_custom_command(
    OUTPUT ${DLS_MAN_GZ}
    COMMAND sh -c "gzip -9nc '${CMAKE_SOURCE_DIR}/packaging/dls.1' > '${DLS_MAN_GZ}'"
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/dls.1 VERBATIM)
set(DLS_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(
    OUTPUT ${DLS_CHANGELOG_GZ}
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/CHANGELOG.md -DOUT=${DLS_CHANGELOG_GZ}
            -DVERSION=${CPACK_PACKAGE_VERSION} "-DMAINTAINER=${CPACK_PACKAGE_CONTACT}"
            -P ${CMAKE_SOURCE_DIR}/cmake/DebianChangelog.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/cmake/DebianChangelog.cmake
    VERBATIM)
add_custom_target(dls_desktop_files DEPENDS ${DLS_GUIDE_DIR}/guide.html ${DLS_MAN_GZ}
                  ${DLS_CHANGELOG_GZ})
# Built with the program, so a package made of the program alone has them too.
add_dependencies(dls dls_desktop_files)
if(TARGET gui_tests)
    add_dependencies(gui_tests dls_desktop_files) # the guide test reads the build tree's
endif()

install(DIRECTORY ${DLS_GUIDE_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/dls/guide)
install(FILES ${DLS_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/dls.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES packaging/icons/dls.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes
        RENAME application-x-dls-workspace.svg)
install(FILES packaging/copyright ${DLS_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DOCDIR})
