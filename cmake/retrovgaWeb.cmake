# Programs for the browser page, in the project's own browser build and in
# a user's emscripten build that found an installed web package.
#
#   retrovga_web_program(TARGET [SITE dir] [TITLE text] [HEADING html]
#                        [ASIDE file] [PAGE file] [EMBED file@path...])
#
# makes the executable TARGET, linked to retrovga::retrovga and
# retrovga::host (the browser host), a page: SITE (default
# <build dir>/site, or RETROVGA_WEB_SITES/TARGET where a project of many
# programs sets that) gets TARGET.js, TARGET.wasm and index.html, which any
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
#   RETROVGA_WEB_REPLAY     host::RunProgram for pages that replay a script (replay_program.cpp)

function(retrovga_web_program target)
  cmake_parse_arguments(ARG "" "SITE;TITLE;HEADING;ASIDE;PAGE" "EMBED" ${ARGN})
  if(NOT ARG_SITE AND RETROVGA_WEB_SITES)
    set(ARG_SITE ${RETROVGA_WEB_SITES}/${target})
  elseif(NOT ARG_SITE)
    set(ARG_SITE ${CMAKE_BINARY_DIR}/site)
  endif()
  if(NOT ARG_TITLE)
    set(ARG_TITLE ${target})
  endif()
  if(NOT ARG_HEADING)
    set(ARG_HEADING ${ARG_TITLE})
  endif()
  retrovga_web_factory(${target} factory)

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
    # The page makes a fresh instance for every run; std::exit ends the
    # runtime, so that the host hears of it (an atexit handler) and tells
    # the page.
    -sMODULARIZE -sEXPORT_NAME=${factory} -sEXIT_RUNTIME=1
    "SHELL:--js-library ${RETROVGA_WEB_LIBRARY}"
    ${embeds})
  file(GLOB profiles CONFIGURE_DEPENDS ${RETROVGA_WEB_PROFILES}/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${RETROVGA_WEB_LIBRARY} ${profiles} ${embedded})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ARG_SITE}
    # Debian's emscripten runs its JavaScript optimizer with node, which
    # finds the acorn parser among Debian's shared node modules.
    CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${RETROVGA_WEB_NODE_PATH}")

  set(aside "")
  if(ARG_ASIDE)
    file(READ ${ARG_ASIDE} aside)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_ASIDE})
  endif()
  retrovga_web_page(${target} ${ARG_SITE} PAGE ${ARG_PAGE} TITLE ${ARG_TITLE} HEADING ${ARG_HEADING}
    ASIDE_HTML "${aside}")
endfunction()

# The name of TARGET's module factory: createFirst for `first` (a
# JavaScript identifier).
function(retrovga_web_factory target out)
  string(MAKE_C_IDENTIFIER ${target} name)
  string(SUBSTRING ${name} 0 1 head)
  string(SUBSTRING ${name} 1 -1 tail)
  string(TOUPPER ${head} head)
  set(${out} create${head}${tail} PARENT_SCOPE)
endfunction()

# Writes SITE/index.html, the page that runs TARGET's module (TARGET.js in
# the same folder), from PAGE (default: the usual template) with the title,
# heading and the HTML beside the canvas.
#
#   retrovga_web_page(TARGET SITE [PAGE file] [TITLE text] [HEADING html] [ASIDE_HTML html])
function(retrovga_web_page target site)
  # PARSE_ARGV keeps the semicolons of the HTML.
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "PAGE;TITLE;HEADING;ASIDE_HTML" "")
  if(NOT ARG_PAGE)
    set(ARG_PAGE ${RETROVGA_WEB_PAGE})
  endif()
  set(RV_PAGE_TITLE ${ARG_TITLE})
  set(RV_PAGE_HEADING ${ARG_HEADING})
  set(RV_PAGE_ASIDE "${ARG_ASIDE_HTML}")
  set(RV_PAGE_SCRIPT ${target}.js)
  retrovga_web_factory(${target} RV_PAGE_FACTORY)
  configure_file(${ARG_PAGE} ${site}/index.html @ONLY)
endfunction()

# Lets TARGET's page replay a script of host lines, as a headless run does:
# SCRIPT goes into the module at its file name, and the page's address
# `?script=NAME` plays it (on the machine's virtual time, so the frames are
# a headless run's); each `shot NAME` gives the page a PNG file
# (Module.shots, and onShot(name, blob)). It links a host::RunProgram of the
# program's own that takes --script, instead of the browser host's, which
# refuses it so that a page without this goes without the script player.
#
#   retrovga_web_replay(TARGET SCRIPT file)
function(retrovga_web_replay target)
  cmake_parse_arguments(ARG "" "SCRIPT" "" ${ARGN})
  cmake_path(ABSOLUTE_PATH ARG_SCRIPT BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  cmake_path(GET ARG_SCRIPT FILENAME name)
  if(NOT TARGET retrovga_web_replay)
    add_library(retrovga_web_replay OBJECT ${RETROVGA_WEB_REPLAY})
    target_link_libraries(retrovga_web_replay PRIVATE retrovga::host)
    target_compile_options(retrovga_web_replay PRIVATE -fexceptions "SHELL:-include ${RETROVGA_WEB_COMPAT}")
  endif()
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:retrovga_web_replay>)
  target_link_options(${target} PRIVATE "SHELL:--embed-file ${ARG_SCRIPT}@${name}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ARG_SCRIPT})
endfunction()
