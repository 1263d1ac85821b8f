# Tests of the Windows build that run on this machine around Wine: the
# window under Xvfb, and the programs against a server the Linux tool
# published. Included from tests/CMakeLists.txt in the Windows build.

# The window closer is an X11 client of this machine, built with its own
# compiler beside the Windows build.
set(closer ${CMAKE_CURRENT_BINARY_DIR}/host/x11_close_window)
add_custom_command(OUTPUT ${closer}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/host
  COMMAND c++ -O2 -o ${closer} ${CMAKE_CURRENT_SOURCE_DIR}/smoke/x11_close_window.cpp -lX11
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/smoke/x11_close_window.cpp
  COMMENT "Building the window closer for this machine")
add_custom_target(host_x11_close_window ALL DEPENDS ${closer})

add_test(NAME smoke.wine_window
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine_window.sh $<TARGET_FILE:ludorin> ${closer})
set_tests_properties(smoke.wine_window PROPERTIES TIMEOUT 300)

# The Linux tool publishes, the Windows tool verifies and installs.
set(LUDORIN_LINUX_TOOL ${PROJECT_SOURCE_DIR}/build/ludorin-tool CACHE FILEPATH
  "The Linux build's ludorin-tool, which publishes the release the Windows tool reads")
add_test(NAME e2e.wine_tool_roundtrip
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine_tool_roundtrip.sh
          $<TARGET_FILE:ludorin-tool> ${LUDORIN_LINUX_TOOL})
set_tests_properties(e2e.wine_tool_roundtrip PROPERTIES TIMEOUT 300)

# The installer and the zip (cmake/WindowsPackages.cmake) under Wine.
add_test(NAME package.wine_installer
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine_installer.sh ${LUDORIN_SETUP} ${LUDORIN_ZIP}
          ${PROJECT_VERSION} ${closer})
set_tests_properties(package.wine_installer PROPERTIES TIMEOUT 600)
