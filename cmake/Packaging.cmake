# `make package` (cpack -G DEB in the build tree): build/quib-tavlin_<version>_<arch>.deb with the game and
# build/quib-tavlin-server_<version>_<arch>.deb with the leaderboard service, both from the layout of
# cmake/Install.cmake. Library dependencies are computed by dpkg-shlibdeps.
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE QUIB_DEB_ARCH
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT QUIB_DEB_ARCH)
  set(QUIB_DEB_ARCH amd64)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quib-tavlin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quib Tavlin developers")
set(CPACK_PACKAGE_CONTACT "The Quib Tavlin developers <developers@quibtavlin.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game)
if(TARGET ranking-server)
  list(APPEND CPACK_COMPONENTS_ALL server)
endif()

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QUIB_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://quibtavlin.example/)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_SOURCE quib-tavlin)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME quib-tavlin)
set(CPACK_DEBIAN_GAME_FILE_NAME quib-tavlin_${PROJECT_VERSION}_${QUIB_DEB_ARCH}.deb)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_SUGGESTS quib-tavlin-server)
# CPack indents the lines after the summary and turns an empty line into a paragraph break.
set(CPACK_COMPONENT_GAME_DESCRIPTION "side-scrolling endless runner with an online leaderboard
Pick one of four heroes and a pet, then run through an office and a forest
that get harder as you go: jump, double-jump and slide past obstacles and
holes, collect points, health and QuibPowa, which buys levels for the heroes
and the pet.

The game's leaderboard is, by default, the local service of the package
quib-tavlin-server.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME quib-tavlin-server)
set(CPACK_DEBIAN_SERVER_FILE_NAME quib-tavlin-server_${PROJECT_VERSION}_${QUIB_DEB_ARCH}.deb)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "leaderboard service for the Quib Tavlin game
ranking-server keeps the accounts and scores of Quib Tavlin players in SQLite
or PostgreSQL and answers the game over HTTP or HTTPS.

A hardened systemd unit, quib-tavlin-server.service, is installed but not
enabled; it listens on 127.0.0.1:8765, where the game looks by default.")

include(CPack)

# The packages as a Debian user gets them, checked by scripts/package-check (the sanitizer and fuzzing
# trees make no packages).
if(NOT QUIB_FUZZ AND NOT QUIB_SANITIZE)
  add_test(NAME package.deb COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/package-check ${CMAKE_BINARY_DIR})
  set_tests_properties(package.deb PROPERTIES TIMEOUT 600 LABELS install)
endif()
