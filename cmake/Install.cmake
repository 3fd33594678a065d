# Installing and packaging the builder like any desktop application:
#   <prefix>/lib/kivo/kivo        the builder, with exe/, data/ and bin/ beside it
#   <prefix>/bin/kivo             a launcher that starts it from there
#   <prefix>/share/applications, share/icons/hicolor, share/mime/packages
# `cmake --install build --prefix P` (DESTDIR honoured) and `cpack -G DEB` use these rules.
include(GNUInstallDirs)

set(KIVO_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/kivo)
# Debian keeps private program folders in lib/, without the multiarch part.
if(KIVO_INSTALL_DIR MATCHES "^lib/.+/kivo$")
    set(KIVO_INSTALL_DIR lib/kivo)
endif()

install(TARGETS kivo RUNTIME DESTINATION ${KIVO_INSTALL_DIR})
install(TARGETS mplayer RUNTIME DESTINATION ${KIVO_INSTALL_DIR}/data)
# The local custom functions service runs on its own, so it goes on the path.
install(TARGETS kivo-service RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} OPTIONAL)
# Built programs with web items load it from beside themselves; deploy copies it from here.
install(TARGETS kivo_runtime_web LIBRARY DESTINATION ${KIVO_INSTALL_DIR}/exe)
# The stub is copied byte for byte: built programs carry their document at a fixed offset.
install(PROGRAMS ${KIVO_OUT_DIR}/exe/PlainProgram.exe DESTINATION ${KIVO_INSTALL_DIR}/exe)
# The parts of portable programs: the start part, the packed bundle and the parts that
# programs with media or web items carry besides.
install(PROGRAMS ${KIVO_OUT_DIR}/exe/PortableStart DESTINATION ${KIVO_INSTALL_DIR}/exe)
install(FILES ${KIVO_OUT_DIR}/exe/PlainProgram.bundle ${KIVO_OUT_DIR}/exe/PlainProgram-media.part
              ${KIVO_OUT_DIR}/exe/PlainProgram-web.part DESTINATION ${KIVO_INSTALL_DIR}/exe)
install(DIRECTORY ${KIVO_OUT_DIR}/data/ DESTINATION ${KIVO_INSTALL_DIR}/data
        PATTERN "mplayer.exe" EXCLUDE PATTERN "icons" EXCLUDE)
install(DIRECTORY ${KIVO_OUT_DIR}/bin/ DESTINATION ${KIVO_INSTALL_DIR}/bin)

install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/kivo-launcher.sh DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME kivo)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/kivo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/kivo-project.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME kivo.xml)
foreach(_size 16 24 32 48 64 128 256)
    install(FILES ${KIVO_OUT_DIR}/data/icons/kivo-${_size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
            RENAME kivo.png)
    install(FILES ${KIVO_OUT_DIR}/data/icons/kivo-${_size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/mimetypes
            RENAME application-x-kivo-project.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kivo)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/LICENSE.RUNTIME-EXCEPTION
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kivo)

# --- the Debian package ----------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kivo)
set(CPACK_PACKAGE_VENDOR "Kivo Software Builder developers")
set(CPACK_PACKAGE_CONTACT "Kivo Software Builder developers <kivo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Build small standalone programs without programming")
set(CPACK_PACKAGE_DESCRIPTION
    "Kivo Software Builder lets a person who does not program draw a program's windows, place \
items on them, attach ready-made steps or Pascal scripts to their events and save the result \
as a standalone program.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# The libraries the programs link are found by dpkg-shlibdeps; what they load at run time
# (plugins, fonts, the sample database driver) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, gstreamer1.0-plugins-good, gstreamer1.0-libav, fonts-dejavu-core, \
shared-mime-info, desktop-file-utils")
include(CPack)
