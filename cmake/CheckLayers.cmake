# Fails when a source includes a project header from a folder that is not
# below its own. Run with -DROOT=<source dir> -DRULES_FILE=<one "folder:allowed ..." a line>
# -DSTAMP=<file to touch on success>.
file(STRINGS ${RULES_FILE} rules)
set(violations "")
foreach(rule ${rules})
  string(REGEX REPLACE ":.*" "" folder "${rule}")
  string(REGEX REPLACE "^[^:]*:" "" allowed "${rule}")
  string(REPLACE " " ";" allowed "${allowed}")
  file(GLOB files ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h
    ${ROOT}/${folder}/posix/*.cpp ${ROOT}/${folder}/posix/*.h
    ${ROOT}/${folder}/windows/*.cpp ${ROOT}/${folder}/windows/*.h)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
      # The error type sits below everything, platform included.
      if(header STREQUAL "core/error.h")
        continue()
      endif()
      # app/ui is a folder of its own; everything else is named by its first part.
      if(header MATCHES "^app/ui/")
        set(target "app/ui")
      else()
        string(REGEX REPLACE "/.*" "" target "${header}")
      endif()
      if(NOT header MATCHES "/")
        continue()  # a header beside the including file's own build, not ours
      endif()
      list(FIND allowed "${target}" index)
      if(index EQUAL -1)
        file(RELATIVE_PATH shown ${ROOT} ${file})
        list(APPEND violations "${shown} includes \"${header}\": ${folder}/ may use only ${allowed}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Layering broken:\n  ${text}")
endif()
file(TOUCH ${STAMP})
