#!/usr/bin/env bash
# Builds the libraries that Debian ships for Linux only (GLFW, ImGui with
# its GLFW and OpenGL 3 backends, libcurl with Schannel, libsodium,
# GoogleTest, cpp-httplib's single header) for x86_64 Windows, from Debian's
# own source packages, into PREFIX. The header-only libraries the build uses
# are linked in from /usr/include. Nothing is done when PREFIX already holds
# this recipe's build.
#   scripts/windows-deps.sh PREFIX
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
prefix=$(mkdir -p "$1" && cd "$1" && pwd)
toolchain=$root/cmake/mingw-w64.cmake

# The stamp names this script's content: a changed recipe builds anew.
recipe=$(cat "${BASH_SOURCE[0]}" "$toolchain" | sha256sum | cut -c1-16)
stamp=$prefix/.built-$recipe
[[ -e $stamp ]] && exit 0
echo "Building the Windows libraries into $prefix"
rm -rf "$prefix" && mkdir -p "$prefix"/{include,lib/pkgconfig}

work=$prefix/.work
mkdir -p "$work/lists/partial" "$work/parts"
cd "$work"

# Debian's source packages, through a private source list: the system's
# apt configuration stays as it is.
while read -r uri suites; do
  cat >>"$work/parts/debian-src.sources" <<EOF
Types: deb-src
URIs: $uri
Suites: $suites
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

EOF
done <<'EOF'
http://deb.debian.org/debian bookworm bookworm-updates
http://deb.debian.org/debian-security bookworm-security
EOF
apt_private=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/parts"
  -o "Dir::State::Lists=$work/lists" -o APT::Sandbox::User=root)
apt-get "${apt_private[@]}" update -qq
apt-get "${apt_private[@]}" source -qq glfw3 imgui libsodium curl cpp-httplib >/dev/null

cc=x86_64-w64-mingw32-gcc-posix
cxx=x86_64-w64-mingw32-g++-posix
jobs=$(nproc)
cmake_cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix" -DLUDORIN_WINDOWS_DEPS="$prefix")

# GLFW, then ImGui on top of it, then GoogleTest.
build_glfw_imgui_gtest() {
  cmake -S glfw3-*/ -B build-glfw "${cmake_cross[@]}" -DGLFW_BUILD_EXAMPLES=OFF \
    -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF >/dev/null
  cmake --build build-glfw -j "$jobs" >/dev/null
  cmake --install build-glfw >/dev/null

  # ImGui has no build of its own: one static library of the core, the C++
  # string helpers and the two backends, headers laid out as Debian does.
  local imgui source
  imgui=$(echo imgui-*/)
  mkdir -p build-imgui "$prefix/include/imgui/backends" "$prefix/include/imgui/misc/cpp"
  for source in imgui imgui_draw imgui_tables imgui_widgets imgui_demo misc/cpp/imgui_stdlib \
    backends/imgui_impl_glfw backends/imgui_impl_opengl3; do
    echo "$cxx -O2 -std=c++17 -I$imgui -I$prefix/include -c $imgui/$source.cpp -o build-imgui/${source//\//_}.o"
  done | xargs -P "$jobs" -I{} sh -c {}
  x86_64-w64-mingw32-ar rcs "$prefix/lib/libimgui.a" build-imgui/*.o
  cp "$imgui"/*.h "$prefix/include/imgui/"
  cp "$imgui"/backends/imgui_impl_glfw.h "$imgui"/backends/imgui_impl_opengl3*.h "$prefix/include/imgui/backends/"
  # Debian puts the string helpers beside imgui.h as well.
  cp "$imgui"/misc/cpp/imgui_stdlib.h "$prefix/include/imgui/misc/cpp/"
  cp "$imgui"/misc/cpp/imgui_stdlib.h "$prefix/include/imgui/"

  # GoogleTest from the sources Debian installs with libgtest-dev.
  cmake -S /usr/src/googletest -B build-gtest "${cmake_cross[@]}" >/dev/null
  cmake --build build-gtest -j "$jobs" >/dev/null
  cmake --install build-gtest >/dev/null
}

# libsodium: autotools.
build_sodium() {
  cd libsodium-*/ && autoreconf -i >/dev/null 2>&1 &&
    ./configure -q --host=x86_64-w64-mingw32 --prefix="$prefix" --disable-shared \
      --disable-dependency-tracking CC="$cc" >/dev/null &&
    make -s -j "$jobs" >/dev/null 2>&1 && make -s install >/dev/null
}

# libcurl over Schannel, nothing else optional; pkg-config must not find
# the Linux zlib. Debian's last two patches only rename the library for its
# GnuTLS and NSS flavours: undone, it is plain libcurl again.
build_curl() {
  cd curl-*/ && patch -R -s -p1 <debian/patches/99_nss.patch &&
    patch -R -s -p1 <debian/patches/90_gnutls.patch && autoreconf -fi >/dev/null 2>&1 &&
    PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig ./configure -q --host=x86_64-w64-mingw32 \
      --prefix="$prefix" --disable-shared --disable-dependency-tracking --with-schannel \
      --disable-ldap --disable-ldaps --disable-manual --without-zlib --without-brotli \
      --without-zstd --without-libidn2 --without-nghttp2 --without-libpsl CC="$cc" >/dev/null &&
    make -s -j "$jobs" -C lib >/dev/null 2>&1 && make -s -C lib install >/dev/null &&
    make -s -C include install >/dev/null && make -s install-pkgconfigDATA >/dev/null
}

# The three are independent and spend much of their time in one-core steps
# (autoreconf, configure), so they run side by side. All are waited for
# before a failure ends the script, so none writes on into the prefix that
# the next run starts by removing.
pids=()
for step in build_glfw_imgui_gtest build_sodium build_curl; do
  "$step" &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
((failed == 0))

# cpp-httplib: the source package's single header (Debian's own is split
# for its compiled library).
cp cpp-httplib-*/httplib.h "$prefix/include/"

# Header-only libraries, linked so the cross build sees them without
# /usr/include and its Linux C headers.
for d in fmt toml++ rapidjson tl CLI utf8 utf8.h; do
  ln -sfn "/usr/include/$d" "$prefix/include/$d"
done

cd "$prefix" && rm -rf "$work"
touch "$stamp"
echo "Windows libraries ready in $prefix"
