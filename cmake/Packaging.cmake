# Linux: what `cmake --install` puts where, and the Debian package CPack
# builds from it (scripts/package-linux.sh).

include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(pkg ${PROJECT_SOURCE_DIR}/packaging)
set(out ${PROJECT_BINARY_DIR}/packaging)

# The changelog is the one place a release is named: its newest entry must
# be this version, and its date is the release date of the AppStream data.
file(STRINGS ${pkg}/linux/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^ludorin \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/linux/changelog does not begin with version ${PROJECT_VERSION}: ${changelog_head}")
endif()
file(STRINGS ${pkg}/linux/changelog changelog_dates REGEX "^ -- ")
list(GET changelog_dates 0 changelog_date)
string(REGEX MATCH "[0-9]+ [A-Z][a-z][a-z] [0-9][0-9][0-9][0-9]" changelog_date "${changelog_date}")
string(REPLACE " " ";" date_parts "${changelog_date}")
list(GET date_parts 0 day)
list(GET date_parts 1 month_name)
list(GET date_parts 2 year)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${month_name} month)
math(EXPR month "${month} + 1")
string(LENGTH "${day}" day_length)
if(day_length EQUAL 1)
  set(day 0${day})
endif()
if(month LESS 10)
  set(month 0${month})
endif()
set(LUDORIN_RELEASE_DATE ${year}-${month}-${day})
set(LUDORIN_SCREENSHOT_BASE "https://ludorin.de/screenshots" CACHE STRING
  "Where the AppStream data finds the screenshots of docs/screenshots")
configure_file(${pkg}/linux/de.ludorin.Ludorin.metainfo.xml.in ${out}/de.ludorin.Ludorin.metainfo.xml @ONLY)

# Man pages and the bash completion, from the tool's own command-line
# definition; compressed as Debian keeps them.
add_executable(write_docs ${pkg}/linux/write_docs.cpp)
target_compile_options(write_docs PRIVATE ${LUDORIN_WARNINGS})
target_link_libraries(write_docs PRIVATE ludorin_tool)
add_custom_command(
  OUTPUT ${out}/ludorin.1.gz ${out}/ludorin-tool.1.gz ${out}/ludorin-tool ${out}/changelog.gz
  COMMAND write_docs ${out}
  COMMAND gzip -9nf ${out}/ludorin.1 ${out}/ludorin-tool.1
  COMMAND gzip -9nc ${pkg}/linux/changelog > ${out}/changelog.gz
  DEPENDS write_docs ${pkg}/linux/changelog
  COMMENT "Writing the man pages and the bash completion")

# The icon in every size of the hicolor theme, rendered from the SVG.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_sizes 16 22 24 32 48 64 128 256)
set(icon_pngs "")
foreach(size ${icon_sizes})
  set(png ${out}/icons/${size}x${size}/ludorin.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} ${pkg}/ludorin.svg -o ${png}
    DEPENDS ${pkg}/ludorin.svg)
  list(APPEND icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(ludorin_package_files ALL
  DEPENDS ${icon_pngs} ${out}/ludorin.1.gz ${out}/ludorin-tool.1.gz ${out}/ludorin-tool ${out}/changelog.gz)

install(TARGETS ludorin ludorin-tool ludorin-watch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${pkg}/ludorin.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${pkg}/linux/de.ludorin.Ludorin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${out}/de.ludorin.Ludorin.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${out}/ludorin.1.gz ${out}/ludorin-tool.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${out}/ludorin-tool DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${pkg}/linux/copyright ${out}/changelog.gz ${PROJECT_SOURCE_DIR}/docs/anleitung.md
  ${PROJECT_SOURCE_DIR}/docs/nginx-ludorin.conf
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ludorin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Ludorin-Team <team@ludorin.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Spiele und Programme finden, installieren, aktualisieren und starten")
# CPack puts the summary above this as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Ludorin ist ein Starter für eine Person mit deutscher Oberfläche. Seine
Bibliothek kommt aus Projektordnern mit einer ludorin.toml, aus von Hand
hinzugefügten Programmen und aus Versionen, die Ludorin von eigenen,
mit Ed25519 signierten Update-Servern installiert (ein Ordner, eine
Netzwerkfreigabe oder ein HTTP(S)-Server). Es zählt die Spielzeit.
.
ludorin-tool erzeugt Schlüssel, signiert und veröffentlicht Versionen und
zeigt, warum ein Eintrag in der Bibliothek fehlt.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not "games": Debian keeps games in /usr/games, and Ludorin is a launcher.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window loads DejaVu Sans from the system; no library names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
