#!/usr/bin/env bash
# Sets Tarvik up on Debian 12: installs the system packages that are missing, builds into
# build/, then either starts the program ("run": builds only the program and tarvik-scene)
# or runs the whole test suite ("test": builds everything and runs the tests, the same tests
# in a sanitizer build in build-asan/, the texture tests under ThreadSanitizer in build-tsan/,
# and a short run of every fuzz target in build-fuzz/).
# tools/fresh-check.sh proves both on a Debian root with nothing installed.
# Run it as root, or as a user who may use sudo (only the package install needs it).
set -euo pipefail

mode=${1:-run}
case "$mode" in run | test) ;; *) echo "usage: $0 run|test" >&2; exit 2 ;; esac
cd "$(dirname "$0")/.."

# What starting the program needs: the build of the program and tarvik-scene, and a virtual
# display for a machine without one.
packages=(
  cmake g++ make pkg-config                          # the build
  qt6-base-dev libqt6opengl6-dev qt6-qpa-plugins     # Qt 6 Widgets, OpenGL, its X11 platform
  qt6-svg-dev                                        # SVG output of tarvik-scene
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri         # OpenGL 1.1, GLU, Mesa's renderers
  libegl-dev                                         # drawing with no display (render, thumbnail)
  libtinygltf-dev                                    # glTF export
  libjpeg-dev                                        # JPEG textures
  xvfb xauth fonts-dejavu-core                       # a virtual display, GUI fonts
)
# What the tests, benchmarks, fuzz targets and the package build need besides.
if [ "$mode" = test ]; then
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev       # tests and benchmarks
    libjpeg-turbo-progs libinih-dev                  # reference decoders for the benchmarks
    xdotool                                          # real input in the window tests
    desktop-file-utils                               # the desktop entry's check
    dpkg-dev file                                    # the Debian package's dependencies
    lintian appstream                                # Debian's and AppStream's checks of it
    clang libclang-rt-14-dev                         # fuzzing with libFuzzer
    f3d nodejs                                       # a viewer and the glTF validator for the export
    bash-completion                                  # the completion's helpers, for its test
    bubblewrap                                       # a file manager's sandbox for the thumbnailer
  )
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# npm, for the glTF validator: Debian's nodejs comes without it, and a nodejs that brings its
# own conflicts with Debian's npm package, so that one is installed only when the command is
# missing.
if [ "$mode" = test ] && ! command -v npm >/dev/null; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends npm
fi

# Starting the program builds only what it starts; the tests build everything.
if [ "$mode" = run ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_TESTS=OFF -DTARVIK_BENCH=OFF
  cmake --build build -j2 --target tarvik tarvik-scene
else
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_TESTS=ON -DTARVIK_BENCH=ON
  cmake --build build -j2
  # The Khronos glTF validator, which the export's test runs with node (the sanitizer build's
  # test too).
  # npm trusts the system's certificate authorities too, as apt and curl do.
  [ -d build/node/node_modules/gltf-validator ] ||
    NODE_EXTRA_CA_CERTS=${NODE_EXTRA_CA_CERTS:-/etc/ssl/certs/ca-certificates.crt} \
      npm install --no-save --no-audit --no-fund --prefix build/node gltf-validator@2.0.0-dev.3.10
fi

# Without a display, run under a virtual one.
# xvfb-run -a skips the display numbers whose lock files it sees in /tmp. An X server started
# from another root (a chroot with a /tmp of its own) shows only as its abstract socket, which
# clients try first: the search starts past those, or our clients would reach that server.
on_display=()
if [ -z "${DISPLAY:-}" ]; then
  display=99
  while grep -q "@/tmp/.X11-unix/X$display\$" /proc/net/unix 2>/dev/null; do
    display=$((display + 1))
  done
  on_display=(xvfb-run -a -n "$display" -s "-screen 0 1280x1024x24")
fi

if [ "$mode" = run ]; then
  exec "${on_display[@]}" ./build/tarvik
fi

"${on_display[@]}" ctest --test-dir build --output-on-failure -j2

# The whole suite again under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer
# (suppressions name third-party libraries only). LeakSanitizer's own tracer now and then
# crashes ("Tracer caught signal 11") while a GUI test process ends with the GL driver's
# threads, after the test has passed; a test is therefore run up to three times here. A real
# leak or sanitizer error fails every run, and the normal suite above runs each test once.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_SANITIZE=ON -DTARVIK_BENCH=OFF \
  -DTARVIK_GLTF_VALIDATOR="$PWD/build/node/node_modules/gltf-validator"
cmake --build build-asan -j2
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "${on_display[@]}" ctest --test-dir build-asan --output-on-failure -j2 --repeat until-pass:3

# The texture loading's worker threads under ThreadSanitizer (suppressions name third-party
# libraries only).
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_SANITIZE_THREAD=ON -DTARVIK_BENCH=OFF
cmake --build build-tsan -j2 --target textures_tests textures_gui_tests
TSAN_OPTIONS=halt_on_error=1:suppressions="$PWD/tests/tsan.supp" build-tsan/tests/textures_tests
TSAN_OPTIONS=halt_on_error=1:suppressions="$PWD/tests/tsan.supp" \
  "${on_display[@]}" build-tsan/tests/textures_gui_tests

# Each fuzz target for 30 seconds on its seed corpus; a crash fails the run and is kept.
tools/fuzz.sh 30
