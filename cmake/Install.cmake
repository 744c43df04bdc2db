# The install tree of a desktop program (programs, desktop entry, icons,
# AppStream metadata, manual pages, README and licences) and a Debian
# package of it: cmake --install build/release --prefix P, or cpack -G DEB.
include(GNUInstallDirs)

set(DICESTUDY_APP_ID io.github.dicestudy.Dicestudy)
set(DICESTUDY_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)

install(TARGETS dicestudy-headless RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(DICESTUDY_MAN_PAGES dicestudy-headless)
if(TARGET dicestudy-term)
  install(TARGETS dicestudy-term RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(APPEND DICESTUDY_MAN_PAGES dicestudy-term)
endif()

# The desktop entry, its icons and the AppStream data describe the window
# program; without SDL2 there is none to launch.
if(TARGET dicestudy)
  install(TARGETS dicestudy RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(APPEND DICESTUDY_MAN_PAGES dicestudy)
  install(FILES ${DICESTUDY_PACKAGING}/${DICESTUDY_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${DICESTUDY_PACKAGING}/${DICESTUDY_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${DICESTUDY_PACKAGING}/icons/${size}x${size}/${DICESTUDY_APP_ID}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(FILES ${DICESTUDY_PACKAGING}/icons/scalable/${DICESTUDY_APP_ID}.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# The pages carry the project's version.
foreach(page IN LISTS DICESTUDY_MAN_PAGES)
  configure_file(${DICESTUDY_PACKAGING}/man/${page}.6.in ${CMAKE_BINARY_DIR}/generated/man/${page}.6 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/generated/man/${page}.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
  ${CMAKE_SOURCE_DIR}/data/font/LICENSE-font ${DICESTUDY_PACKAGING}/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(DICESTUDY_PACKAGE_MAINTAINER "dicestudy developers <dev@dicestudy.local>"
  CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_NAME dicestudy)
set(CPACK_PACKAGE_VENDOR "dicestudy developers")
set(CPACK_PACKAGE_CONTACT ${DICESTUDY_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "study of the throw of two dice on a virtual early-1980s PC")
file(READ ${DICESTUDY_PACKAGING}/description.txt CPACK_PACKAGE_DESCRIPTION)
if(TARGET dicestudy)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "\nThe package holds the window program, dicestudy, and dicestudy-headless,
which runs the same study from scripted keys on a fixed clock and saves
its screens as PNG, text and JSON files.\n")
  if(TARGET dicestudy-term)
    string(APPEND CPACK_PACKAGE_DESCRIPTION "dicestudy-term runs the study in a text terminal (over SSH, in tmux),
with the chart as a sixel or kitty picture or in block characters.\n")
  endif()
else()
  string(APPEND CPACK_PACKAGE_DESCRIPTION "\nThis build holds dicestudy-headless only, which runs the study from
scripted keys on a fixed clock and saves its screens as PNG, text and
JSON files.\n")
endif()
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps reads the libraries the programs link (libc6, libstdc++6,
# libgcc-s1, libsdl2-2.0-0, libx11-6, libchafa0, zlib1g; no libpng, the programs
# write PNG files themselves) and writes Depends with versions.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian keeps manual pages compressed; the staged tree gets gzip -9n.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/CompressManPages.cmake)
include(CPack)
