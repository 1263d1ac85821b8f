# The libraries of the Windows build, under the names the Linux build's
# packages give them, so the layers link the same way on both systems.
# LUDORIN_WINDOWS_DEPS is the prefix scripts/windows-deps.sh filled.
if(NOT LUDORIN_WINDOWS_DEPS)
  message(FATAL_ERROR "Set LUDORIN_WINDOWS_DEPS to the prefix scripts/windows-deps.sh built")
endif()
set(deps ${LUDORIN_WINDOWS_DEPS})
set(ENV{PKG_CONFIG_LIBDIR} ${deps}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt SYSTEM INTERFACE ${deps}/include)
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)
add_library(tomlplusplus::tomlplusplus INTERFACE IMPORTED)
target_include_directories(tomlplusplus::tomlplusplus SYSTEM INTERFACE ${deps}/include)
add_library(utf8cpp INTERFACE IMPORTED)
target_include_directories(utf8cpp SYSTEM INTERFACE ${deps}/include)

# Static libcurl needs its private libraries and CURL_STATICLIB.
pkg_check_modules(CURL_STATIC REQUIRED libcurl)
add_library(CURL::libcurl INTERFACE IMPORTED)
target_include_directories(CURL::libcurl SYSTEM INTERFACE ${deps}/include)
target_compile_definitions(CURL::libcurl INTERFACE CURL_STATICLIB)
target_link_directories(CURL::libcurl INTERFACE ${deps}/lib)
target_link_libraries(CURL::libcurl INTERFACE ${CURL_STATIC_STATIC_LIBRARIES})

pkg_check_modules(SODIUM REQUIRED libsodium)
add_library(PkgConfig::SODIUM INTERFACE IMPORTED)
target_include_directories(PkgConfig::SODIUM SYSTEM INTERFACE ${deps}/include)
target_compile_definitions(PkgConfig::SODIUM INTERFACE SODIUM_STATIC)
target_link_libraries(PkgConfig::SODIUM INTERFACE ${deps}/lib/libsodium.a)

add_library(PkgConfig::IMGUI INTERFACE IMPORTED)
target_link_libraries(PkgConfig::IMGUI INTERFACE ${deps}/lib/libimgui.a)
set(LUDORIN_IMGUI_INCLUDE_DIR ${deps}/include/imgui)
find_package(glfw3 REQUIRED)
find_package(OpenGL REQUIRED)

# SHA-256 comes from the system (BCrypt); lower-casing needs no library.
set(LUDORIN_HASH_LIBS bcrypt)
set(LUDORIN_LOWER_CASE_LIBS "")

# Test programs and discovery run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
