# The user's guide, one HTML file rendered from docs/guide with the
# pictures this build's program takes of itself. A sanitized build skips it:
# its programs would report at build time what Qt keeps for the process.
option(KORVALA_BUILD_GUIDE "Render the user's guide (needs pandoc)" ON)
if(KORVALA_BUILD_GUIDE AND KORVALA_BUILD_APP AND NOT KORVALA_SANITIZE AND NOT KORVALA_FUZZ
   AND NOT CMAKE_CROSSCOMPILING)
  find_program(KORVALA_PANDOC pandoc REQUIRED)
  set(guide_source ${PROJECT_SOURCE_DIR}/docs/guide)
  set(KORVALA_GUIDE ${CMAKE_BINARY_DIR}/guide/Руководство.html)
  file(GLOB guide_inputs CONFIGURE_DEPENDS ${guide_source}/*)
  add_custom_command(OUTPUT ${KORVALA_GUIDE}
    COMMAND ${guide_source}/render.sh ${CMAKE_BINARY_DIR} ${KORVALA_GUIDE}
    DEPENDS ${guide_inputs} korvala-screenshot korvala-cli
            ${PROJECT_SOURCE_DIR}/docs/code-tables/plot.csv ${PROJECT_SOURCE_DIR}/packaging/codes/topo-500.csv
    COMMENT "Rendering the user's guide"
    VERBATIM)
  add_custom_target(korvala_guide ALL DEPENDS ${KORVALA_GUIDE})
endif()
