# Windows: the zip and the installer (packaging/windows/ludorin.nsi), both
# from one staged folder with the stripped programs, the read-me and the
# guide. Part of every Windows build, so the Wine tests find them.
find_program(MINGW_STRIP x86_64-w64-mingw32-strip REQUIRED)
find_program(MAKENSIS makensis REQUIRED)
find_program(ZIP zip REQUIRED)

set(out ${PROJECT_BINARY_DIR}/packaging)
set(stage ${out}/stage/ludorin)
set(staged ${stage}/ludorin.exe ${stage}/ludorin-tool.exe ${stage}/ludorin-watch.exe ${stage}/LIESMICH.txt ${stage}/Anleitung.md)
add_custom_command(OUTPUT ${staged}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
  COMMAND ${MINGW_STRIP} -o ${stage}/ludorin.exe $<TARGET_FILE:ludorin>
  COMMAND ${MINGW_STRIP} -o ${stage}/ludorin-tool.exe $<TARGET_FILE:ludorin-tool>
  COMMAND ${MINGW_STRIP} -o ${stage}/ludorin-watch.exe $<TARGET_FILE:ludorin-watch>
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/packaging/windows/LIESMICH.txt -DOUT=${stage}/LIESMICH.txt
          -P ${PROJECT_SOURCE_DIR}/cmake/CrLf.cmake
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/docs/anleitung.md -DOUT=${stage}/Anleitung.md
          -P ${PROJECT_SOURCE_DIR}/cmake/CrLf.cmake
  DEPENDS ludorin ludorin-tool ludorin-watch ${PROJECT_SOURCE_DIR}/packaging/windows/LIESMICH.txt
          ${PROJECT_SOURCE_DIR}/docs/anleitung.md ${PROJECT_SOURCE_DIR}/cmake/CrLf.cmake
  COMMENT "Staging the Windows programs"
  VERBATIM)

set(LUDORIN_ZIP ${PROJECT_BINARY_DIR}/ludorin-windows-x64.zip)
add_custom_command(OUTPUT ${LUDORIN_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${LUDORIN_ZIP}
  COMMAND ${ZIP} -qr -X ${LUDORIN_ZIP} ludorin
  WORKING_DIRECTORY ${out}/stage
  DEPENDS ${staged}
  COMMENT "Packing ludorin-windows-x64.zip")

set(LUDORIN_SETUP ${PROJECT_BINARY_DIR}/ludorin-setup-x64.exe)
add_custom_command(OUTPUT ${LUDORIN_SETUP}
  COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8 -DVERSION=${PROJECT_VERSION} -DFILES=${stage} -DICON=${LUDORIN_ICO}
          -DOUTFILE=${LUDORIN_SETUP} ${PROJECT_SOURCE_DIR}/packaging/windows/ludorin.nsi
  DEPENDS ${staged} ${LUDORIN_ICO} ${PROJECT_SOURCE_DIR}/packaging/windows/ludorin.nsi
  COMMENT "Building ludorin-setup-x64.exe")
add_custom_target(ludorin_windows_packages ALL DEPENDS ${LUDORIN_ZIP} ${LUDORIN_SETUP})
