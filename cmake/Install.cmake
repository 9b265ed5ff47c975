# Installing Tarvik, and its Debian package.
#
# The layout is Debian's. The program folder, usr/lib/tarvik, holds the program and
# tarvik-scene; the demo scene and its textures lie in usr/share/tarvik, and the program folder
# holds relative links to them (scene.tvk, textury), so that "%e%" in a scene (the program's
# real folder) finds them there as it does in the build tree. usr/bin holds relative links to
# the two programs; usr/share holds the desktop entry, the AppStream metainfo, the icons, the
# scene files' MIME type, the thumbnailer, bash completion, the manual pages and, in doc/tarvik, the copyright and changelog.
# Every destination is relative to the install prefix, which is "/" unless given, so DESTDIR
# and cpack stage the same tree.
#
# The version is PROJECT_VERSION; the release date is that of the changelog's first entry.
# Both go into the manual pages and the metainfo, and the version into the package.
#
# Installing copies what is built and builds nothing: build the tarvik and tarvik-scene
# targets first. The tests and benchmarks are not needed.

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX "/" CACHE PATH "Install prefix; usr/ lies under it" FORCE)
endif()
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(tarvik_program_dir usr/lib/tarvik)  # "%e%": the programs, and links to the data
set(tarvik_data_dir usr/share/tarvik)   # the demo scene and its textures
set(tarvik_bin_dir usr/bin)
set(tarvik_share_dir usr/share)
set(tarvik_doc_dir usr/share/doc/tarvik)
set(tarvik_app_id cz.tarvik.Tarvik)
set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(generated ${CMAKE_BINARY_DIR}/packaging)

# The release date, YYYY-MM-DD, from the changelog's first trailer line
# (" -- Name <address>  Tue, 15 Dec 2026 12:00:00 +0000").
function(tarvik_release_date changelog out)
  file(STRINGS ${changelog} trailers REGEX "^ -- " LIMIT_COUNT 1 ENCODING UTF-8)
  if(NOT trailers MATCHES ">  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "${changelog}: no date in the first entry's trailer line")
  endif()
  set(year ${CMAKE_MATCH_3})
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months ${CMAKE_MATCH_2} month)
  math(EXPR month "${month} + 1")
  math(EXPR day "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "^([0-9])$" "0\\1" month ${month})
  string(REGEX REPLACE "^([0-9])$" "0\\1" day ${day})
  set(${out} "${year}-${month}-${day}" PARENT_SCOPE)
endfunction()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging}/changelog)
tarvik_release_date(${packaging}/changelog TARVIK_RELEASE_DATE)

# Files that name the version, the date or the folders.
foreach(page tarvik.1 tarvik-scene.1)
  configure_file(${packaging}/${page}.in ${generated}/${page} @ONLY)
endforeach()
configure_file(${packaging}/${tarvik_app_id}.metainfo.xml.in
               ${generated}/${tarvik_app_id}.metainfo.xml @ONLY)

install(TARGETS tarvik tarvik-scene RUNTIME DESTINATION ${tarvik_program_dir})
install(FILES ${CMAKE_SOURCE_DIR}/assets/scene.tvk DESTINATION ${tarvik_data_dir})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/textury DESTINATION ${tarvik_data_dir})

# A symbolic link at folder/name to target (both relative to the prefix), made in the build
# tree and installed as a link: relative, so that it also leads to its target inside a DESTDIR
# or an unpacked package. Both ends lie under usr/, where policy wants relative links.
function(tarvik_install_link target folder name)
  file(RELATIVE_PATH relative /${folder} /${target})
  set(link ${generated}/links/${folder}/${name})
  file(MAKE_DIRECTORY ${generated}/links/${folder})
  file(CREATE_LINK ${relative} ${link} SYMBOLIC)
  install(FILES ${link} DESTINATION ${folder})
endfunction()
foreach(program tarvik tarvik-scene)
  tarvik_install_link(${tarvik_program_dir}/${program} ${tarvik_bin_dir} ${program})
endforeach()
foreach(data scene.tvk textury)
  tarvik_install_link(${tarvik_data_dir}/${data} ${tarvik_program_dir} ${data})
endforeach()

install(FILES ${packaging}/${tarvik_app_id}.desktop DESTINATION ${tarvik_share_dir}/applications)
install(FILES ${generated}/${tarvik_app_id}.metainfo.xml DESTINATION ${tarvik_share_dir}/metainfo)
install(FILES ${packaging}/tarvik-scene.xml DESTINATION ${tarvik_share_dir}/mime/packages)
# File managers draw a scene's thumbnail with "tarvik-scene thumbnail"; bash completes the tool's
# command lines.
install(FILES ${packaging}/tarvik.thumbnailer DESTINATION ${tarvik_share_dir}/thumbnailers)
install(FILES ${packaging}/tarvik-scene.bash DESTINATION ${tarvik_share_dir}/bash-completion/completions
        RENAME tarvik-scene)
install(FILES ${packaging}/tarvik.svg
        DESTINATION ${tarvik_share_dir}/icons/hicolor/scalable/apps)
foreach(size 48 256)
  install(FILES ${packaging}/tarvik-${size}.png
          DESTINATION ${tarvik_share_dir}/icons/hicolor/${size}x${size}/apps RENAME tarvik.png)
endforeach()
install(FILES ${packaging}/copyright DESTINATION ${tarvik_doc_dir})

# Manual pages and the changelog are installed compressed, as Debian wants them; compressing
# at install time keeps installing free of build steps. -n leaves out the name and time, so
# the bytes repeat.
function(tarvik_install_gzipped file folder)
  get_filename_component(name ${file} NAME)
  install(CODE "
    set(folder \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder}\")
    file(MAKE_DIRECTORY \"\${folder}\")
    message(STATUS \"Installing: \${folder}/${name}.gz\")
    execute_process(COMMAND gzip -9 -n -c \"${file}\"
                    OUTPUT_FILE \"\${folder}/${name}.gz\" COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${folder}/${name}.gz\")")
endfunction()
foreach(page tarvik.1 tarvik-scene.1)
  tarvik_install_gzipped(${generated}/${page} ${tarvik_share_dir}/man/man1)
endforeach()
tarvik_install_gzipped(${packaging}/changelog ${tarvik_doc_dir})

# cd build && cpack -G DEB: tarvik_<version>_amd64.deb. The dependencies are the packages of
# the libraries the programs link, found by dpkg-shlibdeps; what those load at run time comes
# with them (Qt's X11 platform plugin is in libqt6gui6, Mesa's drivers come through libglx0).
# The desktop, MIME, icon and manual databases are refreshed by the triggers of the packages
# that own them; no maintainer scripts are needed. The version has no Debian revision: the
# package is built from our own tree, so its changelog is changelog.gz.
set(CPACK_PACKAGE_NAME tarvik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Autoři Tarviku")
set(CPACK_PACKAGE_CONTACT "Autoři Tarviku <info@tarvik.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "walk through a textured 3D scene")
# Lines of at most 80 columns, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
    "Tarvik opens a scene described in a .tvk file (INI text: materials with
their textures, walls and boxes) in an OpenGL window, where the numeric
keypad walks and the mouse turns the view. tarvik-scene checks, draws and
measures scene files.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
