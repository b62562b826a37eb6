# Installing the program as a desktop application (cmake --install, make deb): the executables,
# the pristine database, the icon in the hicolor theme, the desktop entry, the AppStream data and
# the manual pages, the help page and the copyright file. An installed program keeps the user's
# own files in XDG_DATA_HOME/velmora.
include(GNUInstallDirs)

set(VELMORA_APP_ID org.velmora.Velmora)
set(_res ${PROJECT_SOURCE_DIR}/resources)

install(TARGETS velmora velmora-say RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The tag writer, loaded by the program on the first tag it writes.
install(TARGETS velmora_mp3tags LIBRARY DESTINATION ${VELMORA_MODULE_DIR})
install(FILES ${VELMORA_DRAFT_DB} ${VELMORA_DELIVERED_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/velmora)
install(FILES ${_res}/desktop/${VELMORA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_res}/desktop/${VELMORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The licence: GPL-3.0-or-later (the program links libespeak-ng), in Debian's copyright format.
install(FILES ${_res}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmora)
install(FILES ${_res}/icons/velmora.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${VELMORA_APP_ID}.svg)
foreach(size 48 256)
  install(FILES ${_res}/desktop/velmora-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${VELMORA_APP_ID}.png)
endforeach()

# Manual pages, compressed as Debian installs them.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
foreach(page velmora velmora-say)
  set(_gz ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${_gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${_res}/man/${page}.1 > ${_gz}
    DEPENDS ${_res}/man/${page}.1 VERBATIM)
  list(APPEND _man_pages ${_gz})
endforeach()
add_custom_target(velmora_man ALL DEPENDS ${_man_pages})
install(FILES ${_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package (make deb). Depends comes from the shared libraries the executables link,
# plus the voice data that espeak-ng loads at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Velmora developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop text announcer for Chinese texts")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Desktop text announcer for Chinese texts
 Reads Chinese texts aloud with the spoken chunk highlighted, exports them to
 WAV and MP3, records what the computer plays, plays background music that
 ducks under the voice, and announces the time every hour.")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries loaded on first use are not seen by the library scan (TagLib is, through the tag
# module; it and libebur128 are named for clarity).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "espeak-ng-data, libqt6sql6-sqlite, libqt6svg6, qt6-translations-l10n, libopencc1.1, libuchardet0, libsndfile1, libmpg123-0, libtag1v5, libebur128-1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "lame, libreoffice-writer-nogui, antiword, fonts-noto-cjk")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
