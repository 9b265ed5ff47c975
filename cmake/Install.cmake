# Installing Tarvik, and its Debian package.
#
# One program folder, opt/tarvik, holds the program, tarvik-scene and the demo scene with its
# textures, so that "%e%" in a scene (the program's real folder) finds them as it does in the
# build tree. usr/bin holds relative links to the two programs; usr/share holds the desktop
# entry, the icons, the scene files' MIME type and the manual pages. Every destination is
# relative to the install prefix, which is "/" unless given, so DESTDIR and cpack stage the
# same tree.
#
# Installing copies what is built and builds nothing: build the tarvik and tarvik-scene
# targets first. The tests and benchmarks are not needed.

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX "/" CACHE PATH "Install prefix; the program folder and usr/ lie under it" FORCE)
endif()
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(TARVIK_INSTALL_PROGRAM_DIR "opt/tarvik" CACHE STRING
    "The program folder, relative to the install prefix")
set(tarvik_bin_dir "usr/bin")
set(tarvik_share_dir "usr/share")
set(packaging ${CMAKE_SOURCE_DIR}/packaging)

install(TARGETS tarvik tarvik-scene RUNTIME DESTINATION ${TARVIK_INSTALL_PROGRAM_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/assets/scene.tvk DESTINATION ${TARVIK_INSTALL_PROGRAM_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/textury DESTINATION ${TARVIK_INSTALL_PROGRAM_DIR})

# The links are made in the build tree and installed as links: relative, so that they also
# lead to the program inside a DESTDIR or an unpacked package.
file(RELATIVE_PATH tarvik_link_target /${tarvik_bin_dir} /${TARVIK_INSTALL_PROGRAM_DIR})
foreach(program tarvik tarvik-scene)
  set(link ${CMAKE_BINARY_DIR}/packaging/links/${program})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/links)
  file(CREATE_LINK ${tarvik_link_target}/${program} ${link} SYMBOLIC)
  install(FILES ${link} DESTINATION ${tarvik_bin_dir})
endforeach()

install(FILES ${packaging}/tarvik.desktop DESTINATION ${tarvik_share_dir}/applications)
install(FILES ${packaging}/tarvik-scene.xml DESTINATION ${tarvik_share_dir}/mime/packages)
install(FILES ${packaging}/tarvik.svg
        DESTINATION ${tarvik_share_dir}/icons/hicolor/scalable/apps)
foreach(size 48 256)
  install(FILES ${packaging}/tarvik-${size}.png
          DESTINATION ${tarvik_share_dir}/icons/hicolor/${size}x${size}/apps RENAME tarvik.png)
endforeach()

# Manual pages are installed compressed, as Debian wants them; compressing at install time
# keeps installing free of build steps. -n leaves out the name and time, so the bytes repeat.
foreach(page tarvik.1 tarvik-scene.1)
  install(CODE "
    set(folder \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${tarvik_share_dir}/man/man1\")
    file(MAKE_DIRECTORY \"\${folder}\")
    message(STATUS \"Installing: \${folder}/${page}.gz\")
    execute_process(COMMAND gzip -9 -n -c \"${packaging}/${page}\"
                    OUTPUT_FILE \"\${folder}/${page}.gz\" COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${folder}/${page}.gz\")")
endforeach()

# cd build && cpack -G DEB: tarvik_<version>_amd64.deb. The dependencies are the packages of
# the libraries the programs link, found by dpkg-shlibdeps; what those load at run time comes
# with them (Qt's X11 platform plugin is in libqt6gui6, Mesa's drivers come through libglx0).
# The desktop, MIME, icon and manual databases are refreshed by the triggers of the packages
# that own them; no maintainer scripts are needed.
set(CPACK_PACKAGE_NAME tarvik)
set(CPACK_PACKAGE_VENDOR "Autoři Tarviku")
set(CPACK_PACKAGE_CONTACT "Autoři Tarviku <info@tarvik.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "walk through a textured 3D scene")
set(CPACK_PACKAGE_DESCRIPTION
    "Tarvik opens a scene described in a .tvk file (INI text: materials with their textures,
walls and boxes) in an OpenGL window, where the numeric keypad walks and the mouse turns
the view. tarvik-scene checks, draws and measures scene files.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
