# What `cmake --install` puts under the prefix: headers under
# include/retrovga, each layer's static and shared library, the apps, the
# adapter profiles, manual pages, the desktop entry and icon, a CMake
# package (find_package(retrovga)) and a pkg-config file. The browser
# build installs the headers, the static layers with the browser host, the
# profiles, what a page needs (share/retrovga/web/) and a CMake package for
# emscripten builds.
include(CMakePackageConfigHelpers)

set(RV_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/retrovga)

# The installed layers, top first (the order a linker takes them in); the
# game is not part of the package.
set(RV_INSTALLED_LAYERS host rv imagefiles gfx offscreen video machine)

# Imported names: retrovga::retrovga (the umbrella), retrovga::<layer>, and
# the same with _shared for the shared libraries.
set(installed_targets retrovga)
set_target_properties(retrovga PROPERTIES EXPORT_NAME retrovga)
if(RV_SHARED_LIBS)
  list(APPEND installed_targets retrovga_shared)
endif()
set(RV_PC_LIBS "")
foreach(layer ${RV_INSTALLED_LAYERS})
  set_target_properties(retrovga_${layer} PROPERTIES EXPORT_NAME ${layer})
  list(APPEND installed_targets retrovga_${layer})
  if(RV_SHARED_LIBS)
    set_target_properties(retrovga_${layer}_shared PROPERTIES EXPORT_NAME ${layer}_shared)
    list(APPEND installed_targets retrovga_${layer}_shared)
  endif()
  string(APPEND RV_PC_LIBS " -lretrovga_${layer}")
endforeach()
install(TARGETS ${installed_targets} EXPORT retrovgaTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT retrovgaTargets NAMESPACE retrovga:: DESTINATION ${RV_PACKAGE_DIR})

# The programs for users (developer tools such as minesoak stay in the
# build); each has a manual page or is a demo.
set(RV_USER_APPS mines gfxsh imgview vesamodes spindemo)
foreach(app ${RV_USER_APPS})
  if(TARGET ${app} AND NOT EMSCRIPTEN)
    install(TARGETS ${app} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The logic folders and the platform headers they include, plus what a
# program needs to run under a host.
foreach(dir video gfx offscreen imagefiles platform retrovga)
  install(DIRECTORY ${dir} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/retrovga
    FILES_MATCHING PATTERN "*.h" PATTERN testing EXCLUDE)
endforeach()
install(FILES host/run.h host/options.h host/usage.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/retrovga/host)

install(DIRECTORY ${CMAKE_SOURCE_DIR}/profiles/ DESTINATION ${CMAKE_INSTALL_DATADIR}/retrovga/profiles
  FILES_MATCHING PATTERN "*.profile")

if(EMSCRIPTEN)
  set(RV_PACKAGE_FOR_WEB ON)
  install(FILES ${CMAKE_SOURCE_DIR}/web/page.html.in ${CMAKE_SOURCE_DIR}/host/web/library_page.js
                ${CMAKE_SOURCE_DIR}/host/web/libcxx_compat.h ${CMAKE_SOURCE_DIR}/host/web/replay/replay_program.cpp
    DESTINATION ${CMAKE_INSTALL_DATADIR}/retrovga/web)
  install(FILES ${CMAKE_SOURCE_DIR}/host/web/replay.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/retrovga/host/web)
  install(FILES ${CMAKE_SOURCE_DIR}/cmake/retrovgaWeb.cmake DESTINATION ${RV_PACKAGE_DIR})
else()
  set(RV_PACKAGE_FOR_WEB OFF)
  install(FILES ${CMAKE_SOURCE_DIR}/cmake/retrovgaShotTest.cmake ${CMAKE_SOURCE_DIR}/cmake/retrovgaCheckShot.cmake
    DESTINATION ${RV_PACKAGE_DIR})
endif()

# The package config re-finds what the host links (libpng, giflib, SDL2) before it
# loads the targets.
set(RV_PC_REQUIRES "libpng")
set(RV_PACKAGE_WITH_GIF ${RV_MOVIE})
if(RV_MOVIE)
  string(APPEND RV_PC_REQUIRES " libgif")
endif()
if(TARGET PkgConfig::SDL2 AND sdl_sources)
  set(RV_PACKAGE_WITH_SDL ON)
  string(APPEND RV_PC_REQUIRES " sdl2")
else()
  set(RV_PACKAGE_WITH_SDL OFF)
endif()
configure_package_config_file(cmake/retrovgaConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/retrovgaConfig.cmake INSTALL_DESTINATION ${RV_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/retrovgaConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/retrovgaConfig.cmake
              ${CMAKE_BINARY_DIR}/package/retrovgaConfigVersion.cmake
  DESTINATION ${RV_PACKAGE_DIR})

# The pkg-config file, the manual pages and the desktop entry are the
# native build's.
if(EMSCRIPTEN)
  return()
endif()

# The prefix is found from the file's own place, so an installed tree can
# be moved (and tested under a temporary prefix).
set(RV_PC_PREFIX "\${pcfiledir}")
string(REPLACE "/" ";" pc_depth "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
foreach(step ${pc_depth})
  string(APPEND RV_PC_PREFIX "/..")
endforeach()
# @ONLY: the template's own ${prefix}-style variables are pkg-config's.
configure_file(cmake/retrovga.pc.in ${CMAKE_BINARY_DIR}/package/retrovga.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/retrovga.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES man/gfxsh.1 man/imgview.1 man/vesamodes.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES man/mines.6 man/spindemo.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

add_subdirectory(desktop)
