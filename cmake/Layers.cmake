# One static library per source folder. A folder may use only the folders
# below it; cmake/CheckLayers.cmake fails the build on an include that
# reaches sideways or up, so the order cannot rot.
#
#   app/ui, tool
#   app
#   download
#   install
#   launch, server
#   library
#   core
#   platform (and the error type, core/error.h)
#
# Code for one system alone lives in a folder's posix/ or windows/ subfolder
# and is built only there; the headers beside it stay the same on both.
if(WIN32)
  set(LUDORIN_SYSTEM_FOLDER windows)
else()
  set(LUDORIN_SYSTEM_FOLDER posix)
endif()

set(LUDORIN_LAYER_RULES
  "platform:platform"
  "core:core platform"
  "library:library core platform"
  "server:server core platform"
  "launch:launch library core platform"
  "install:install server library core platform"
  "download:download install launch server library core platform"
  "app:app download install launch server library core platform"
  "app/ui:app/ui app download install launch server library core platform"
  "tool:tool download install launch server library core platform")

# ludorin_add_layer(<folder> [DEPENDS lower targets...] [LIBS external...])
function(ludorin_add_layer folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS;EXTRA_SOURCES" ${ARGN})
  string(REPLACE "/" "_" name ${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp
    ${PROJECT_SOURCE_DIR}/${folder}/${LUDORIN_SYSTEM_FOLDER}/*.cpp)
  if(folder STREQUAL "tool")
    list(FILTER sources EXCLUDE REGEX ".*/tool/main\\.cpp$")
  endif()
  add_library(ludorin_${name} STATIC ${sources} ${ARG_EXTRA_SOURCES})
  target_compile_options(ludorin_${name} PRIVATE ${LUDORIN_WARNINGS})
  target_link_libraries(ludorin_${name} PUBLIC ${ARG_DEPENDS} ${ARG_LIBS})
  add_dependencies(ludorin_${name} ludorin_check_layers)
  set_property(GLOBAL APPEND PROPERTY LUDORIN_LAYER_FOLDERS ${folder})
endfunction()

# The check itself: re-run whenever a source or header of a layer changes.
function(ludorin_add_layer_check)
  set(files "")
  foreach(rule ${LUDORIN_LAYER_RULES})
    string(REGEX REPLACE ":.*" "" folder "${rule}")
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h
      ${PROJECT_SOURCE_DIR}/${folder}/posix/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/posix/*.h
      ${PROJECT_SOURCE_DIR}/${folder}/windows/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/windows/*.h)
    list(APPEND files ${found})
  endforeach()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/layers.checked)
  set(rules_file ${CMAKE_CURRENT_BINARY_DIR}/layer_rules.txt)
  list(JOIN LUDORIN_LAYER_RULES "\n" rules)
  file(WRITE ${rules_file} "${rules}\n")
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DRULES_FILE=${rules_file} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake ${PROJECT_SOURCE_DIR}/cmake/Layers.cmake
    COMMENT "Checking that every folder includes only the folders below it")
  add_custom_target(ludorin_check_layers DEPENDS ${stamp})
endfunction()
