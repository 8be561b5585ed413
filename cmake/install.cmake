# What `cmake --install` puts under the prefix: headers under
# include/retrovga, static and shared libraries, the apps, the adapter
# profiles, manual pages, the desktop entry and icon, a CMake package
# (find_package(retrovga)) and a pkg-config file.
include(CMakePackageConfigHelpers)

set(RV_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/retrovga)
set(RV_LIBRARIES retrovga_machine retrovga retrovga_host)

# The shared twin of a static library: the same sources and settings, its
# project dependencies swapped for their twins, and the same file name, so
# that -lretrovga finds libretrovga.so beside libretrovga.a.
function(rv_shared_twin name)
  set(twin ${name}_shared)
  get_target_property(sources ${name} SOURCES)
  add_library(${twin} SHARED ${sources})
  foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES
                   INTERFACE_COMPILE_DEFINITIONS INTERFACE_INCLUDE_DIRECTORIES)
    get_target_property(value ${name} ${property})
    if(value)
      set_target_properties(${twin} PROPERTIES ${property} "${value}")
    endif()
  endforeach()
  get_target_property(deps ${name} INTERFACE_LINK_LIBRARIES)
  if(deps)
    foreach(library ${RV_LIBRARIES})
      list(TRANSFORM deps REPLACE "^${library}$" "${library}_shared")
    endforeach()
    target_link_libraries(${twin} PUBLIC ${deps})
  endif()
  get_target_property(order_deps ${name} MANUALLY_ADDED_DEPENDENCIES)
  if(order_deps)
    add_dependencies(${twin} ${order_deps})
  endif()
  set_target_properties(${twin} PROPERTIES OUTPUT_NAME ${name}
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
endfunction()

foreach(library ${RV_LIBRARIES})
  rv_shared_twin(${library})
endforeach()

# Imported names: retrovga::retrovga, retrovga::machine, retrovga::host and
# their _shared twins.
set_target_properties(retrovga_machine PROPERTIES EXPORT_NAME machine)
set_target_properties(retrovga_host PROPERTIES EXPORT_NAME host)
set_target_properties(retrovga_shared PROPERTIES EXPORT_NAME retrovga_shared)
set_target_properties(retrovga_machine_shared PROPERTIES EXPORT_NAME machine_shared)
set_target_properties(retrovga_host_shared PROPERTIES EXPORT_NAME host_shared)

set(installed_libraries)
foreach(library ${RV_LIBRARIES})
  list(APPEND installed_libraries ${library} ${library}_shared)
endforeach()
install(TARGETS ${installed_libraries} EXPORT retrovgaTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT retrovgaTargets NAMESPACE retrovga:: DESTINATION ${RV_PACKAGE_DIR})

# The programs for users (developer tools such as minesoak stay in the
# build); each has a manual page or is a demo.
set(RV_USER_APPS mines gfxsh imgview vesamodes spindemo)
foreach(app ${RV_USER_APPS})
  if(TARGET ${app})
    install(TARGETS ${app} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The logic folders and the platform headers they include, plus what a
# program needs to run under a host.
foreach(dir video gfx offscreen imagefiles platform)
  install(DIRECTORY ${dir} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/retrovga
    FILES_MATCHING PATTERN "*.h")
endforeach()
install(FILES host/run.h host/options.h host/usage.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/retrovga/host)

install(DIRECTORY profiles/ DESTINATION ${CMAKE_INSTALL_DATADIR}/retrovga/profiles
  FILES_MATCHING PATTERN "*.profile")

# The package config re-finds what the host links (libpng, giflib, SDL2) before it
# loads the targets.
if(TARGET PkgConfig::SDL2 AND sdl_sources)
  set(RV_PACKAGE_WITH_SDL ON)
  set(RV_PC_REQUIRES "libpng libgif sdl2")
else()
  set(RV_PACKAGE_WITH_SDL OFF)
  set(RV_PC_REQUIRES "libpng libgif")
endif()
configure_package_config_file(cmake/retrovgaConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/retrovgaConfig.cmake INSTALL_DESTINATION ${RV_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/retrovgaConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/retrovgaConfig.cmake
              ${CMAKE_BINARY_DIR}/package/retrovgaConfigVersion.cmake
  DESTINATION ${RV_PACKAGE_DIR})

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
install(FILES man/mines.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

add_subdirectory(desktop)
