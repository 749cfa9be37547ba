# The platform-independent suites, built for the web target and run under node through ctest: the
# same test files as the native tree's, so a library feature the browser's C++ library lacks, or a
# rule that behaves differently there, fails here.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# This emscripten's loader takes node's fetch for a browser's and fails on a file path: node runs the
# tests without it.
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-experimental-fetch)
set(QUIB_TESTS ${QUIB_SOURCE_ROOT}/tests)
add_executable(quib_web_tests
  ${QUIB_TESTS}/platform/system/DecimalTextTest.cpp
  ${QUIB_TESTS}/platform/system/BrowserDeviceTest.cpp
  ${QUIB_TESTS}/platform/storage/StoreBlobTest.cpp
  ${QUIB_TESTS}/platform/display/StageDispatchTest.cpp
  ${QUIB_TESTS}/platform/display/TextInputTest.cpp
  ${QUIB_TESTS}/automation/InputScriptTest.cpp
  ${QUIB_TESTS}/automation/QueryCommandLineTest.cpp
  ${QUIB_TESTS}/util/GameUtilsTest.cpp
  ${QUIB_TESTS}/Objects/RunRulesTest.cpp
  ${QUIB_TESTS}/util/ProgressionTest.cpp
  ${QUIB_SOURCE_ROOT}/server/tests/FormCodecTest.cpp
  ${QUIB_SOURCE_ROOT}/server/tests/NickRuleTest.cpp
  ${QUIB_TESTS}/platform/storage/web/PageCredentialWorkerTest.cpp)
target_include_directories(quib_web_tests PRIVATE ${QUIB_TESTS})
target_compile_options(quib_web_tests PRIVATE ${QUIB_WARNINGS})
target_link_libraries(quib_web_tests PRIVATE quib_rules_units quib_store_format quib_protocol quib_display
  quib_system quib_storage_web gtest gtest_main)
# The tests read and write real files in a temporary folder: node's own file system, not a virtual one.
target_link_options(quib_web_tests PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)

enable_testing()
include(GoogleTest)
gtest_discover_tests(quib_web_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600 LABELS web)

# A page that counts its launches in the local store, served by the real service and opened twice in
# headless Chromium with the same profile: the count must go up, the second save must win.
set(QUIB_PROBE_SITE ${CMAKE_BINARY_DIR}/probe-site)
add_executable(store-probe ${CMAKE_CURRENT_SOURCE_DIR}/probe/StoreProbe.cpp)
target_compile_options(store-probe PRIVATE ${QUIB_WARNINGS})
target_link_libraries(store-probe PRIVATE quib_storage_web)
target_link_options(store-probe PRIVATE "--pre-js=${CMAKE_CURRENT_SOURCE_DIR}/shell/store.js")
set_target_properties(store-probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUIB_PROBE_SITE})
set_property(TARGET store-probe APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/shell/store.js)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/probe/index.html ${QUIB_PROBE_SITE}/index.html COPYONLY)

add_executable(ranking-probe ${CMAKE_CURRENT_SOURCE_DIR}/probe/RankingProbe.cpp)
target_compile_options(ranking-probe PRIVATE ${QUIB_WARNINGS})
target_link_libraries(ranking-probe PRIVATE quib_net_web quib_protocol)
set_target_properties(ranking-probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUIB_PROBE_SITE})
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/probe/ranking.html ${QUIB_PROBE_SITE}/ranking.html COPYONLY)

add_executable(device-probe ${CMAKE_CURRENT_SOURCE_DIR}/probe/DeviceProbe.cpp)
target_compile_options(device-probe PRIVATE ${QUIB_WARNINGS})
target_link_libraries(device-probe PRIVATE quib_system_web)
set_target_properties(device-probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUIB_PROBE_SITE})
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/probe/device.html ${QUIB_PROBE_SITE}/device.html COPYONLY)

# The game's page (web/page) assembled around a stand-in module, as make web assembles it around the game.
set(QUIB_PAGE_PROBE_MODULE ${CMAKE_BINARY_DIR}/page-probe-module)
set(QUIB_PAGE_PROBE_SITE ${CMAKE_BINARY_DIR}/page-probe-site)
add_executable(page-probe ${CMAKE_CURRENT_SOURCE_DIR}/probe/PageProbe.cpp)
target_compile_options(page-probe PRIVATE ${QUIB_WARNINGS})
target_link_libraries(page-probe PRIVATE quib_page_web)
set_target_properties(page-probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUIB_PAGE_PROBE_MODULE} OUTPUT_NAME quib-tavlin)
add_custom_target(page-probe-site ALL
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${QUIB_PAGE_PROBE_SITE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUIB_PAGE_PROBE_SITE}
  COMMAND node ${QUIB_SOURCE_ROOT}/scripts/web/assemble-page.mjs ${QUIB_PAGE_PROBE_MODULE} ${QUIB_PAGE_PROBE_SITE}
  DEPENDS ${QUIB_SOURCE_ROOT}/scripts/web/assemble-page.mjs ${QUIB_SOURCE_ROOT}/web/page/index.html
          ${QUIB_SOURCE_ROOT}/web/page/page.js
  COMMENT "the game's page around the page probe")
add_dependencies(page-probe-site page-probe)
set(QUIB_NATIVE_BUILD ${QUIB_SOURCE_ROOT}/build CACHE PATH "The native tree whose ranking-server serves the pages")
# The art path: the packed art (made by the native tree's quib-art-pack) decoded in the page.
add_executable(art-probe ${CMAKE_CURRENT_SOURCE_DIR}/probe/ArtProbe.cpp)
target_compile_options(art-probe PRIVATE ${QUIB_WARNINGS})
target_link_libraries(art-probe PRIVATE quib_art)
target_link_options(art-probe PRIVATE -sALLOW_MEMORY_GROWTH=1)
set_target_properties(art-probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUIB_PROBE_SITE})
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/probe/art.html ${QUIB_PROBE_SITE}/art.html COPYONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/probe/art-inline.html ${QUIB_PROBE_SITE}/art-inline.html COPYONLY)
add_custom_command(OUTPUT ${QUIB_PROBE_SITE}/art/index.txt
  COMMAND ${CMAKE_COMMAND} -E env QUIB_NATIVE_BUILD=${QUIB_NATIVE_BUILD} bash ${QUIB_SOURCE_ROOT}/scripts/web/pack-art ${QUIB_PROBE_SITE}
  DEPENDS ${QUIB_SOURCE_ROOT}/scripts/web/pack-art ${QUIB_ART_SOURCES}
  COMMENT "packing the art into the probe site")
add_custom_target(probe-site-art ALL DEPENDS ${QUIB_PROBE_SITE}/art/index.txt)

# The game's window and renderer drawing after the WebGL context was lost and restored.
add_executable(render-probe ${CMAKE_CURRENT_SOURCE_DIR}/probe/RenderProbe.cpp)
target_compile_options(render-probe PRIVATE ${QUIB_WARNINGS})
target_link_libraries(render-probe PRIVATE quib_sdl SDL2::SDL2-static)
target_link_options(render-probe PRIVATE -sALLOW_MEMORY_GROWTH=1)
set_target_properties(render-probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUIB_PROBE_SITE})
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/probe/render.html ${QUIB_PROBE_SITE}/render.html COPYONLY)

# The probe site gets its service worker once every page of it is built.
add_custom_target(probe-site-worker ALL
  COMMAND node ${QUIB_SOURCE_ROOT}/scripts/web/service-worker.mjs ${QUIB_PROBE_SITE}
  DEPENDS ${QUIB_SOURCE_ROOT}/scripts/web/service-worker.mjs
  COMMENT "service worker for the probe site")
add_dependencies(probe-site-worker store-probe ranking-probe device-probe art-probe probe-site-art render-probe)

set(QUIB_NATIVE_BUILD ${QUIB_SOURCE_ROOT}/build CACHE PATH "The native tree whose ranking-server serves the pages")
add_test(NAME web.store.survives-reload
  COMMAND node --experimental-websocket ${QUIB_SOURCE_ROOT}/tests/web/store-reload.mjs
          ${QUIB_NATIVE_BUILD}/server/ranking-server ${QUIB_PROBE_SITE})
set_tests_properties(web.store.survives-reload PROPERTIES TIMEOUT 300 LABELS "web;browser")
add_test(NAME web.ranking.fetch-from-own-origin
  COMMAND node --experimental-websocket ${QUIB_SOURCE_ROOT}/tests/web/ranking-fetch.mjs
          ${QUIB_NATIVE_BUILD}/server/ranking-server ${QUIB_PROBE_SITE})
set_tests_properties(web.ranking.fetch-from-own-origin PROPERTIES TIMEOUT 300 LABELS "web;browser")
add_test(NAME web.device.phone-and-desktop
  COMMAND node --experimental-websocket ${QUIB_SOURCE_ROOT}/tests/web/device.mjs
          ${QUIB_NATIVE_BUILD}/server/ranking-server ${QUIB_PROBE_SITE})
set_tests_properties(web.device.phone-and-desktop PROPERTIES TIMEOUT 300 LABELS "web;browser")
add_test(NAME web.store.second-tab-refused
  COMMAND node --experimental-websocket ${QUIB_SOURCE_ROOT}/tests/web/second-tab.mjs
          ${QUIB_NATIVE_BUILD}/server/ranking-server ${QUIB_PROBE_SITE})
set_tests_properties(web.store.second-tab-refused PROPERTIES TIMEOUT 300 LABELS "web;browser")
add_test(NAME web.offline.second-start-without-the-service
  COMMAND node --experimental-websocket ${QUIB_SOURCE_ROOT}/tests/web/offline.mjs
          ${QUIB_NATIVE_BUILD}/server/ranking-server ${QUIB_PROBE_SITE})
set_tests_properties(web.offline.second-start-without-the-service PROPERTIES TIMEOUT 300 LABELS "web;browser")
add_test(NAME web.page.phone-behaviour
  COMMAND node --experimental-websocket ${QUIB_SOURCE_ROOT}/tests/web/page.mjs
          ${QUIB_NATIVE_BUILD}/server/ranking-server ${QUIB_PAGE_PROBE_SITE})
set_tests_properties(web.page.phone-behaviour PROPERTIES TIMEOUT 300 LABELS "web;browser")
add_test(NAME web.art.decoded-at-the-page-scale
  COMMAND node --experimental-websocket ${QUIB_SOURCE_ROOT}/tests/web/art.mjs
          ${QUIB_NATIVE_BUILD}/server/ranking-server ${QUIB_PROBE_SITE})
set_tests_properties(web.art.decoded-at-the-page-scale PROPERTIES TIMEOUT 300 LABELS "web;browser")
add_test(NAME web.render.context-lost-and-restored
  COMMAND node --experimental-websocket ${QUIB_SOURCE_ROOT}/tests/web/context-loss.mjs
          ${QUIB_NATIVE_BUILD}/server/ranking-server ${QUIB_PROBE_SITE})
set_tests_properties(web.render.context-lost-and-restored PROPERTIES TIMEOUT 300 LABELS "web;browser")

# The game's page driven through its query string, its console trace held against the desktop
# binary's trace of the same script.
add_test(NAME web.game.console-trace-and-done
  COMMAND node --experimental-websocket ${QUIB_SOURCE_ROOT}/tests/web/game-trace.mjs
          ${QUIB_NATIVE_BUILD}/server/ranking-server ${QUIB_GAME_SITE} ${QUIB_NATIVE_BUILD}/quib-tavlin)
set_tests_properties(web.game.console-trace-and-done PROPERTIES TIMEOUT 300 LABELS "web;browser")

# The game in its page, put together as make web puts it together.
set(QUIB_GAME_PAGE ${CMAKE_BINARY_DIR}/game-page)
add_custom_target(game-page ALL
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${QUIB_GAME_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUIB_GAME_PAGE}
  COMMAND node ${QUIB_SOURCE_ROOT}/scripts/web/assemble-page.mjs ${QUIB_GAME_SITE} ${QUIB_GAME_PAGE}
  COMMAND node ${QUIB_SOURCE_ROOT}/scripts/web/service-worker.mjs ${QUIB_GAME_PAGE}
  DEPENDS ${QUIB_SOURCE_ROOT}/scripts/web/assemble-page.mjs ${QUIB_SOURCE_ROOT}/web/page/index.html
          ${QUIB_SOURCE_ROOT}/web/page/page.js
  COMMENT "the game's page")
add_dependencies(game-page quib-tavlin)
add_test(NAME web.page.game-paused-when-hidden-and-storage-refused
  COMMAND node --experimental-websocket ${QUIB_SOURCE_ROOT}/tests/web/page-game.mjs
          ${QUIB_NATIVE_BUILD}/server/ranking-server ${QUIB_GAME_PAGE})
set_tests_properties(web.page.game-paused-when-hidden-and-storage-refused PROPERTIES TIMEOUT 300 LABELS "web;browser")
add_test(NAME web.art.kept-offline-at-the-scale-in-use
  COMMAND node --experimental-websocket ${QUIB_SOURCE_ROOT}/tests/web/art-offline.mjs
          ${QUIB_NATIVE_BUILD}/server/ranking-server ${QUIB_PROBE_SITE})
set_tests_properties(web.art.kept-offline-at-the-scale-in-use PROPERTIES TIMEOUT 300 LABELS "web;browser")
add_test(NAME web.offline.new-build-keeps-its-own-files
  COMMAND node --experimental-websocket ${QUIB_SOURCE_ROOT}/tests/web/worker-update.mjs
          ${QUIB_NATIVE_BUILD}/server/ranking-server ${QUIB_PAGE_PROBE_SITE})
set_tests_properties(web.offline.new-build-keeps-its-own-files PROPERTIES TIMEOUT 300 LABELS "web;browser")
add_test(NAME web.art.new-build-keeps-its-own-sheets
  COMMAND node --experimental-websocket ${QUIB_SOURCE_ROOT}/tests/web/art-update.mjs
          ${QUIB_NATIVE_BUILD}/server/ranking-server ${QUIB_PROBE_SITE})
set_tests_properties(web.art.new-build-keeps-its-own-sheets PROPERTIES TIMEOUT 300 LABELS "web;browser")

# The game's own page, as make web puts it together and as `make web-run` serves it, played on a
# phone in headless Chromium.
foreach(game_test play sign-in lost-context second-tab)
  add_test(NAME web.game.${game_test}
    COMMAND node --experimental-websocket ${QUIB_SOURCE_ROOT}/tests/web/game-${game_test}.mjs
            ${QUIB_NATIVE_BUILD}/server/ranking-server ${QUIB_GAME_PAGE})
  set_tests_properties(web.game.${game_test} PROPERTIES TIMEOUT 600 LABELS "web;browser;game")
endforeach()
