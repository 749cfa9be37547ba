# One install layout for `cmake --install`, scripts/install-smoke and the Debian packages: the Debian
# games layout, the game in <prefix>/games and its data in <prefix>/share/games/quib-tavlin. Two
# components: `game` (the game, its data, desktop integration) and `server` (the leaderboard service
# and its systemd unit).
set(QUIB_INSTALL_GAMEDIR games CACHE STRING "Where the game's executable goes, under the install prefix")
set(QUIB_INSTALL_GAMEDATADIR share/games/quib-tavlin CACHE STRING
    "Where the game's art, sounds and fonts go, under the install prefix")
set(QUIB_INSTALL_UNITDIR lib/systemd/system CACHE STRING "Where the service's systemd unit goes, under the prefix")
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME game)

# The installed game looks for its data relative to its own executable, so any prefix works.
cmake_path(RELATIVE_PATH QUIB_INSTALL_GAMEDATADIR BASE_DIRECTORY ${QUIB_INSTALL_GAMEDIR}
           OUTPUT_VARIABLE QUIB_ASSETS_FROM_EXECUTABLE)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/Main/Application.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             QUIB_ASSETS_FROM_EXECUTABLE="${QUIB_ASSETS_FROM_EXECUTABLE}")

# Gzipped as Debian wants them: man pages and changelogs (-n: no time stamp, so builds repeat exactly).
set(QUIB_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
function(quib_gzip_page source page)
  set(RANKING_SERVER ${QUIB_RANKING_SERVER})
  set(GAMEDATADIR /usr/${QUIB_INSTALL_GAMEDATADIR})  # as the package installs it
  set(VERSION ${PROJECT_VERSION})
  configure_file(${source} ${QUIB_PACKAGING_DIR}/${page} @ONLY)
  add_custom_command(OUTPUT ${QUIB_PACKAGING_DIR}/${page}.gz
                     COMMAND gzip -9nf -k ${QUIB_PACKAGING_DIR}/${page}
                     DEPENDS ${QUIB_PACKAGING_DIR}/${page} VERBATIM)
  set_property(GLOBAL APPEND PROPERTY QUIB_GZIPPED ${QUIB_PACKAGING_DIR}/${page}.gz)
endfunction()
quib_gzip_page(${CMAKE_SOURCE_DIR}/docs/man/quib-tavlin.6 quib-tavlin.6)
quib_gzip_page(${CMAKE_SOURCE_DIR}/docs/man/ranking-server.1 ranking-server.1)
foreach(QUIB_PACKAGE quib-tavlin quib-tavlin-server)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${QUIB_PACKAGING_DIR}/${QUIB_PACKAGE}/changelog @ONLY)
  add_custom_command(OUTPUT ${QUIB_PACKAGING_DIR}/${QUIB_PACKAGE}/changelog.gz
                     COMMAND gzip -9nf -k ${QUIB_PACKAGING_DIR}/${QUIB_PACKAGE}/changelog
                     DEPENDS ${QUIB_PACKAGING_DIR}/${QUIB_PACKAGE}/changelog VERBATIM)
  set_property(GLOBAL APPEND PROPERTY QUIB_GZIPPED ${QUIB_PACKAGING_DIR}/${QUIB_PACKAGE}/changelog.gz)
endforeach()
get_property(QUIB_GZIPPED GLOBAL PROPERTY QUIB_GZIPPED)
add_custom_target(install-docs ALL DEPENDS ${QUIB_GZIPPED})
configure_file(${CMAKE_SOURCE_DIR}/assets/desktop/example.quibtavlin.QuibTavlin.metainfo.xml
               ${QUIB_PACKAGING_DIR}/example.quibtavlin.QuibTavlin.metainfo.xml @ONLY)

# The game.
install(TARGETS quib-tavlin RUNTIME DESTINATION ${QUIB_INSTALL_GAMEDIR} COMPONENT game)
install(DIRECTORY assets/art assets/sounds assets/fonts DESTINATION ${QUIB_INSTALL_GAMEDATADIR} COMPONENT game)
install(FILES ${CMAKE_BINARY_DIR}/assets/vector-font/ObelixPro.ttf ${CMAKE_BINARY_DIR}/assets/vector-font/LICENCE
        DESTINATION ${QUIB_INSTALL_GAMEDATADIR}/vector-font COMPONENT game)
# Desktop integration: the menu entry, the icon (tools/icon draws it from the art), the software-centre entry.
install(FILES assets/desktop/quib-tavlin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES assets/icons/quib-tavlin.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT game)
install(FILES assets/icons/quib-tavlin.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        COMPONENT game)
install(FILES ${QUIB_PACKAGING_DIR}/example.quibtavlin.QuibTavlin.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(FILES ${QUIB_PACKAGING_DIR}/quib-tavlin.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
install(FILES packaging/copyright ${QUIB_PACKAGING_DIR}/quib-tavlin/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quib-tavlin COMPONENT game)

# The leaderboard service, with a unit that is installed but left for the administrator to enable.
if(TARGET ranking-server)
  install(TARGETS ranking-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
  # Written at install time, straight into the install: only then is the prefix known (the package installs
  # into /usr), and nothing shared in the build tree is touched by two installs at once.
  install(CODE "
    set(unit_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QUIB_INSTALL_UNITDIR}\")
    file(READ \"${CMAKE_SOURCE_DIR}/packaging/quib-tavlin-server.service.in\" unit)
    string(REPLACE \"@QUIB_SERVER_PATH@\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/ranking-server\" unit \"\${unit}\")
    message(STATUS \"Installing: \${unit_dir}/quib-tavlin-server.service\")
    file(MAKE_DIRECTORY \"\${unit_dir}\")
    file(WRITE \"\${unit_dir}/quib-tavlin-server.service\" \"\${unit}\")" COMPONENT server)
  install(FILES ${QUIB_PACKAGING_DIR}/ranking-server.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT server)
  install(FILES packaging/copyright ${QUIB_PACKAGING_DIR}/quib-tavlin-server/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quib-tavlin-server COMPONENT server)
endif()
