# Programs for the browser page, in the project's own browser build and in
# a user's emscripten build that found an installed web package.
#
#   retrovga_web_program(TARGET [SITE dir] [TITLE text] [HEADING html]
#                        [ASIDE file] [PAGE file] [EMBED file@path...])
#
# makes the executable TARGET, linked to retrovga::retrovga and
# retrovga::host (the browser host), a page: SITE (default
# <build dir>/site) gets TARGET.js, TARGET.wasm and index.html, which any
# static file server serves. The module is a factory,
# create<Target>({canvas, ...}), that the page calls for every run. The
# page's heading and title default to the target's name; ASIDE is an HTML
# fragment shown beside the canvas (how to use the program); PAGE is a
# page template of one's own instead of the usual one, filled in the same
# way (@RV_PAGE_SCRIPT@, @RV_PAGE_FACTORY@, ... and the caller's variables).
# EMBED puts
# files in the module's file system: FILE (relative to the calling
# CMakeLists.txt) at PATH (relative to the program's folder there, /).
#
# The includer sets where the pieces are:
#   RETROVGA_WEB_PAGE       the page template (page.html.in)
#   RETROVGA_WEB_LIBRARY    the page side of the browser host (library_page.js)
#   RETROVGA_WEB_COMPAT     what the browser's C++ library lacks (libcxx_compat.h)
#   RETROVGA_WEB_PROFILES   the adapter profiles, embedded at /profiles
#   RETROVGA_WEB_NODE_PATH  where emscripten's node finds its acorn parser

function(retrovga_web_program target)
  cmake_parse_arguments(ARG "" "SITE;TITLE;HEADING;ASIDE;PAGE" "EMBED" ${ARGN})
  if(NOT ARG_SITE)
    set(ARG_SITE ${CMAKE_BINARY_DIR}/site)
  endif()
  if(NOT ARG_TITLE)
    set(ARG_TITLE ${target})
  endif()
  if(NOT ARG_HEADING)
    set(ARG_HEADING ${ARG_TITLE})
  endif()
  if(NOT ARG_PAGE)
    set(ARG_PAGE ${RETROVGA_WEB_PAGE})
  endif()
  # createFirst for `first`: the factory's name is a JavaScript identifier.
  string(MAKE_C_IDENTIFIER ${target} name)
  string(SUBSTRING ${name} 0 1 head)
  string(SUBSTRING ${name} 1 -1 tail)
  string(TOUPPER ${head} head)
  set(factory create${head}${tail})

  # Every file that uses the library's headers needs the compatibility
  # header; exceptions are how a program ends.
  target_compile_options(${target} PRIVATE -fexceptions "SHELL:-include ${RETROVGA_WEB_COMPAT}")
  # SHELL: keeps each option with its value (CMake folds repeated options).
  set(embeds "SHELL:--embed-file ${RETROVGA_WEB_PROFILES}@/profiles")
  set(embedded)
  foreach(embed ${ARG_EMBED})
    string(FIND ${embed} "@" at REVERSE)
    if(at LESS 1)
      message(FATAL_ERROR "retrovga_web_program: EMBED ${embed}: give FILE@PATH")
    endif()
    string(SUBSTRING ${embed} 0 ${at} file)
    math(EXPR at "${at} + 1")
    string(SUBSTRING ${embed} ${at} -1 path)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND embeds "SHELL:--embed-file ${file}@${path}")
    list(APPEND embedded ${file})
  endforeach()
  target_link_options(${target} PRIVATE
    -fexceptions
    # The program's blocking waits become sleeps that return to the browser.
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    # Video memory, expanded and extended memory are the machine's own.
    -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=64MB
    -sENVIRONMENT=web
    # The page makes a fresh instance for every run.
    -sMODULARIZE -sEXPORT_NAME=${factory}
    "SHELL:--js-library ${RETROVGA_WEB_LIBRARY}"
    ${embeds})
  file(GLOB profiles CONFIGURE_DEPENDS ${RETROVGA_WEB_PROFILES}/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${RETROVGA_WEB_LIBRARY} ${profiles} ${embedded})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ARG_SITE}
    # Debian's emscripten runs its JavaScript optimizer with node, which
    # finds the acorn parser among Debian's shared node modules.
    CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${RETROVGA_WEB_NODE_PATH}")

  set(RV_PAGE_TITLE ${ARG_TITLE})
  set(RV_PAGE_HEADING ${ARG_HEADING})
  set(RV_PAGE_ASIDE "")
  if(ARG_ASIDE)
    file(READ ${ARG_ASIDE} RV_PAGE_ASIDE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_ASIDE})
  endif()
  set(RV_PAGE_SCRIPT ${target}.js)
  set(RV_PAGE_FACTORY ${factory})
  configure_file(${ARG_PAGE} ${ARG_SITE}/index.html @ONLY)
endfunction()
