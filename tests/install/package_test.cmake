# Installs the build under a fresh prefix, then builds examples/hello
# against it twice: through find_package (static libraries) and through
# pkg-config (shared libraries). Each program must take its headless shot.
# Every example is built through find_package in one build of examples/,
# and each example's own test compares its headless shot with the picture
# kept beside it; examples/bricks is also built with pkg-config on the
# shared libraries. The package's shot-test function must also fail when it should.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${status}): ${command}\n${out}${err}")
  endif()
endfunction()

# A 320 x 200 PNG: the signature, then the IHDR width and height.
function(expect_shot png)
  if(NOT EXISTS ${png})
    message(FATAL_ERROR "no shot ${png}")
  endif()
  file(READ ${png} head LIMIT 24 HEX)
  if(NOT head MATCHES "^89504e470d0a1a0a0000000d4948445200000140000000c8")
    message(FATAL_ERROR "${png} is not a 320 x 200 PNG: ${head}")
  endif()
endfunction()

function(expect_file path)
  if(NOT EXISTS ${prefix}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# The desktop entry must name a program and an icon that were installed.
set(desktop ${prefix}/share/applications/retrovga-mines.desktop)
expect_file(share/applications/retrovga-mines.desktop)
file(STRINGS ${desktop} exec REGEX "^Exec=")
file(STRINGS ${desktop} icon REGEX "^Icon=")
string(REGEX REPLACE "^Exec=([^ ]+).*" "\\1" exec "${exec}")
string(REGEX REPLACE "^Icon=" "" icon "${icon}")
expect_file(bin/${exec})
expect_file(share/icons/hicolor/64x64/apps/${icon}.png)
expect_file(share/man/man6/mines.6)

set(example ${SOURCE_DIR}/examples/hello)
set(launcher)
if(CCACHE)
  set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE})
endif()
run(${CMAKE_COMMAND} -S ${example} -B ${WORK_DIR}/build -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} ${launcher})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/hello --headless --script ${example}/hello.script --shots ${WORK_DIR}/static)
expect_shot(${WORK_DIR}/static/hello.png)

# Every example (the guide's first, bricks on the rv:: layer, ...), in one
# build of examples/ as the gallery makes them, each with its own shot test.
set(first ${SOURCE_DIR}/examples/first)
set(bricks ${SOURCE_DIR}/examples/bricks)
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples -B ${WORK_DIR}/examples -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} ${launcher})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/examples)
run(${CMAKE_CTEST_COMMAND} --test-dir ${WORK_DIR}/examples --output-on-failure)

# retrovga_add_shot_test from the package must fail, saying why, when the
# program fails (the options reach it), when the script takes no shot of
# the expected name, and when the shot differs; a program given by path.
file(COPY ${first}/moved.png DESTINATION ${WORK_DIR}/other)
file(RENAME ${WORK_DIR}/other/moved.png ${WORK_DIR}/other/hello.png)
file(WRITE ${WORK_DIR}/shots/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(shots LANGUAGES NONE)
find_package(retrovga 0.1 REQUIRED)
enable_testing()
set(hello ${WORK_DIR}/build/hello)
set(script ${example}/hello.script)
retrovga_add_shot_test(Matches \${hello} \${script} ${WORK_DIR}/static/hello.png)
retrovga_add_shot_test(ProgramFails \${hello} \${script} ${WORK_DIR}/static/hello.png OPTIONS --adapter default --no-such-option)
retrovga_add_shot_test(NoSuchShot \${hello} \${script} ${first}/moved.png)
retrovga_add_shot_test(Differs \${hello} \${script} ${WORK_DIR}/other/hello.png)
")
run(${CMAKE_COMMAND} -S ${WORK_DIR}/shots -B ${WORK_DIR}/shots/build -DCMAKE_PREFIX_PATH=${prefix})
foreach(case "Matches|" "ProgramFails|ended with status 2" "NoSuchShot|took no shot moved.png"
             "Differs|/shots/Differs/hello.png differs from ${WORK_DIR}/other/hello.png")
  string(REGEX REPLACE "\\|.*" "" name "${case}")
  string(REGEX REPLACE "^[^|]*\\|" "" says "${case}")
  execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${WORK_DIR}/shots/build -R "^${name}$" --output-on-failure
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # CMake wraps a message's lines: compare with the spaces folded.
  string(REGEX REPLACE "[ \n]+" " " text "${out}${err}")
  string(FIND "${text}" "${says}" found)
  if(says STREQUAL "" AND NOT status EQUAL 0)
    message(FATAL_ERROR "shot test ${name} failed:\n${out}${err}")
  elseif(NOT says STREQUAL "" AND (status EQUAL 0 OR found EQUAL -1))
    message(FATAL_ERROR "shot test ${name} should fail saying \"${says}\" (status ${status}):\n${out}${err}")
  endif()
endforeach()

set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
execute_process(COMMAND pkg-config --cflags --libs retrovga
  RESULT_VARIABLE status OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know retrovga")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${CCACHE} ${CXX} -std=c++20 ${example}/hello.cpp ${flags} -Wl,-rpath,${prefix}/lib -o ${WORK_DIR}/hello_shared)
run(${WORK_DIR}/hello_shared --headless --script ${example}/hello.script --shots ${WORK_DIR}/shared)
expect_shot(${WORK_DIR}/shared/hello.png)

# bricks uses only the rv:: layer, so the linker keeps none of the layers
# below it in the program: the installed libretrovga_rv.so must find them.
run(${CCACHE} ${CXX} -std=c++20 ${bricks}/bricks.cpp ${flags} -Wl,-rpath,${prefix}/lib -o ${WORK_DIR}/bricks_shared)
file(COPY ${bricks}/bricks.bmp DESTINATION ${WORK_DIR}/bricks_shared_run)
run(${CMAKE_COMMAND} -E chdir ${WORK_DIR}/bricks_shared_run ${WORK_DIR}/bricks_shared
    --headless --script ${bricks}/bricks.script --shots .)
run(${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/bricks_shared_run/play.png ${bricks}/play.png)

# The tree moved elsewhere finds its own profiles, from any working folder,
# with RETROVGA_PROFILES unset: an installed program beside its share/, a
# program on the shared libraries beside the library it loads. A profile
# that only the moved tree holds proves which folder was read. A program
# that reaches no folder of profiles at all still has the built-in ones.
set(moved ${WORK_DIR}/moved)
file(RENAME ${prefix} ${moved})
file(COPY_FILE ${SOURCE_DIR}/profiles/vga.profile ${moved}/share/retrovga/profiles/onlymoved.profile)
unset(ENV{RETROVGA_PROFILES})
file(MAKE_DIRECTORY ${WORK_DIR}/elsewhere)
function(run_elsewhere)
  run(${CMAKE_COMMAND} -E chdir ${WORK_DIR}/elsewhere ${ARGN})
endfunction()
run_elsewhere(${moved}/bin/vesamodes --headless --adapter onlymoved)
run_elsewhere(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${moved}/lib
    ${WORK_DIR}/hello_shared --headless --adapter onlymoved --script ${example}/hello.script --shots shared_moved)
expect_shot(${WORK_DIR}/elsewhere/shared_moved/hello.png)
run_elsewhere(${CMAKE_COMMAND} -E env RETROVGA_PROFILES=${moved}/share/retrovga/profiles
    ${WORK_DIR}/build/hello --headless --adapter onlymoved --script ${example}/hello.script --shots static_moved)
expect_shot(${WORK_DIR}/elsewhere/static_moved/hello.png)
run_elsewhere(${CMAKE_COMMAND} -E env RETROVGA_PROFILES=${WORK_DIR}/no_profiles_here
    ${WORK_DIR}/build/hello --headless --adapter card2mb --script ${example}/hello.script --shots built_in)
expect_shot(${WORK_DIR}/elsewhere/built_in/hello.png)
