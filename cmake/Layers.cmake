# One static library per source folder. The libraries' link dependencies
# are the one statement of the layering: a folder may include from the
# folders its library links, directly or through them, and from nothing
# else. ludorin_add_layer_check derives those edges after the last layer and
# fails the build on an include outside them (cmake/CheckLayers.cmake), and
# the configure step on a cycle, so the order cannot rot.
#
# Code for one system alone lives in a folder's posix/ or windows/ subfolder
# and is built only there; the headers beside it stay the same on both.
if(WIN32)
  set(LUDORIN_SYSTEM_FOLDER windows)
else()
  set(LUDORIN_SYSTEM_FOLDER posix)
endif()

# ludorin_add_layer(<folder> [DEPENDS lower layer targets...] [LIBS external...]
#                   [EXTRA_SOURCES files...] [EXCLUDE regex])
function(ludorin_add_layer folder)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPENDS;LIBS;EXTRA_SOURCES" ${ARGN})
  string(REPLACE "/" "_" name ${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp
    ${PROJECT_SOURCE_DIR}/${folder}/${LUDORIN_SYSTEM_FOLDER}/*.cpp)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(ludorin_${name} STATIC ${sources} ${ARG_EXTRA_SOURCES})
  target_compile_options(ludorin_${name} PRIVATE ${LUDORIN_WARNINGS})
  target_link_libraries(ludorin_${name} PUBLIC ${ARG_DEPENDS} ${ARG_LIBS})
  set_target_properties(ludorin_${name} PROPERTIES LUDORIN_LAYER_FOLDER ${folder})
  set_property(GLOBAL APPEND PROPERTY LUDORIN_LAYER_TARGETS ludorin_${name})
endfunction()

# The layer targets that `target` links, directly or through others.
function(ludorin_layers_linked target out_var)
  set(found "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(links ${current} LINK_LIBRARIES)
    foreach(dependency ${links})
      if(TARGET ${dependency} AND NOT dependency IN_LIST found)
        get_target_property(folder ${dependency} LUDORIN_LAYER_FOLDER)
        if(folder)  # else an outside library
          list(APPEND found ${dependency})
          list(APPEND pending ${dependency})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

# Call once after the last layer and its target_link_libraries. Every layer
# waits for the check, which re-runs whenever a source or header changes.
function(ludorin_add_layer_check)
  get_property(targets GLOBAL PROPERTY LUDORIN_LAYER_TARGETS)
  set(rules "")
  set(files "")
  foreach(target ${targets})
    get_target_property(folder ${target} LUDORIN_LAYER_FOLDER)
    ludorin_layers_linked(${target} linked)
    # A layer that reaches itself would let two folders include each other.
    if(target IN_LIST linked)
      message(FATAL_ERROR "Layering broken: the link dependencies of ${target} lead back to it")
    endif()
    set(below "")
    foreach(dependency ${linked})
      get_target_property(lower ${dependency} LUDORIN_LAYER_FOLDER)
      string(APPEND below " ${lower}")
    endforeach()
    string(APPEND rules "${folder}:${folder}${below}\n")
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp
      ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.hpp)
    list(APPEND files ${found})
  endforeach()
  list(REMOVE_DUPLICATES files)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/layers.checked)
  set(rules_file ${CMAKE_CURRENT_BINARY_DIR}/layer_rules.txt)
  file(WRITE ${rules_file} "${rules}")
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DRULES_FILE=${rules_file} -DSTAMP=${stamp}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CheckLayers.cmake
    DEPENDS ${files} ${rules_file} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CheckLayers.cmake
    COMMENT "Checking that every folder includes only the folders below it")
  add_custom_target(ludorin_check_layers DEPENDS ${stamp})
  foreach(target ${targets})
    add_dependencies(${target} ludorin_check_layers)
  endforeach()
endfunction()
