# Fails when a source of a layer includes a header of a folder its library
# does not link. Run with -DROOT=<source dir> -DSTAMP=<file to touch on
# success> -DRULES_FILE=<one "folder:allowed folders..." a line, written by
# ludorin_add_layer_check from the link dependencies>.
#
# Every file below a layer's folder counts, in any subfolder that is not a
# layer of its own. An include counts by the file it finds, whether written
# "…" (beside the including file first, then from the source root, so
# "../app/app.h" is found too) or <…> (from the source root); one that finds
# no file of ours (the standard library, ImGui) is not a layer's business.
file(STRINGS ${RULES_FILE} rules)
set(folders "")
foreach(rule ${rules})
  string(REGEX REPLACE ":.*" "" folder "${rule}")
  list(APPEND folders ${folder})
endforeach()

# The layer folder a path below ROOT belongs to: the longest that holds it.
function(layer_of path out_var)
  file(RELATIVE_PATH relative ${ROOT} ${path})
  set(best "")
  foreach(folder ${folders})
    string(LENGTH "${folder}" length)
    string(LENGTH "${best}" best_length)
    if(relative MATCHES "^${folder}/" AND length GREATER best_length)
      set(best ${folder})
    endif()
  endforeach()
  set(${out_var} "${best}" PARENT_SCOPE)
endfunction()

set(violations "")
foreach(rule ${rules})
  string(REGEX REPLACE ":.*" "" folder "${rule}")
  string(REGEX REPLACE "^[^:]*:" "" allowed_text "${rule}")
  string(REPLACE " " ";" allowed "${allowed_text}")
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.hpp)
  foreach(file ${files})
    layer_of(${file} owner)
    if(NOT owner STREQUAL folder)
      continue()  # a nested layer's file, checked by its own rule
    endif()
    get_filename_component(dir ${file} DIRECTORY)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${lines})
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
        continue()
      endif()
      set(quoted ${CMAKE_MATCH_1})
      set(header ${CMAKE_MATCH_2})
      set(found "")
      if(quoted STREQUAL "\"" AND EXISTS ${dir}/${header} AND NOT IS_DIRECTORY ${dir}/${header})
        set(found ${dir}/${header})
      elseif(EXISTS ${ROOT}/${header} AND NOT IS_DIRECTORY ${ROOT}/${header})
        set(found ${ROOT}/${header})
      endif()
      if(NOT found)
        continue()
      endif()
      cmake_path(NORMAL_PATH found)
      layer_of(${found} target)
      if(target STREQUAL "")
        continue()  # not a layer's file
      endif()
      list(FIND allowed "${target}" index)
      if(index EQUAL -1)
        file(RELATIVE_PATH shown ${ROOT} ${file})
        list(APPEND violations "${shown} includes ${header}: ${folder}/ may use only ${allowed_text}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Layering broken:\n  ${text}")
endif()
file(TOUCH ${STAMP})
