# Windows: the icon and the version resource of both programs, compiled
# with windres. The icon is rendered from packaging/ludorin.svg.
enable_language(RC)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
# /usr/local/bin/convert on some machines is not ImageMagick.
find_program(IMAGEMAGICK_CONVERT convert PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

set(out ${PROJECT_BINARY_DIR}/packaging)
set(LUDORIN_ICO ${out}/ludorin.ico)
set(ico_pngs "")
foreach(size 16 24 32 48 64 256)
  set(png ${out}/ico/${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/ico
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} ${PROJECT_SOURCE_DIR}/packaging/ludorin.svg -o ${png}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/ludorin.svg)
  list(APPEND ico_pngs ${png})
endforeach()
add_custom_command(OUTPUT ${LUDORIN_ICO}
  COMMAND ${IMAGEMAGICK_CONVERT} ${ico_pngs} ${LUDORIN_ICO}
  DEPENDS ${ico_pngs}
  COMMENT "Rendering the Windows icon")
add_custom_target(ludorin_ico DEPENDS ${LUDORIN_ICO})

# ludorin_windows_manifest(<target>): the application manifest
# (packaging/windows/ludorin.manifest), which replaces the toolchain's
# default one.
function(ludorin_windows_manifest target)
  set(manifest ${PROJECT_SOURCE_DIR}/packaging/windows/ludorin.manifest)
  set(rc ${PROJECT_BINARY_DIR}/packaging/${target}.manifest.rc)
  file(CONFIGURE OUTPUT ${rc} CONTENT "1 24 \"${manifest}\"\n")
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${manifest})
endfunction()

# ludorin_windows_resources(<target> <description>)
function(ludorin_windows_resources target description)
  ludorin_windows_manifest(${target})
  set(LUDORIN_RC_NAME ${target})
  set(LUDORIN_RC_DESCRIPTION ${description})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${out}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${out}/${target}.rc)
  set_source_files_properties(${out}/${target}.rc PROPERTIES OBJECT_DEPENDS ${LUDORIN_ICO})
  add_dependencies(${target} ludorin_ico)
endfunction()

ludorin_windows_resources(ludorin "Ludorin")
ludorin_windows_resources(ludorin-tool "Ludorin-Werkzeug für Herausgeber und Skripte")
ludorin_windows_resources(ludorin-watch "Ludorin-Spielzeitzähler")
