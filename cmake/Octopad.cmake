# Shared build helpers: warnings on our own code, a per-target include root, and a library per
# folder whose sources are every .cpp file in it (new files need no CMake edit; re-run cmake to
# pick them up).

# Warnings are errors only where a preset asks for it (OCTOPAD_WERROR: debug, sanitize, tsan and
# fuzz, so CI); a plain build with another compiler warns but builds.
option(OCTOPAD_WERROR "Treat warnings as errors" OFF)

function(octopad_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow)
  if(OCTOPAD_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# octopad_include_root(<target> <folder> [PUBLIC|PRIVATE]): the target's headers are reached as
# "<folder>/...", and only those: the include root is a folder of the build tree holding one link,
# <folder> -> the source folder, so a target that links <target> sees its headers and no others.
function(octopad_include_root target folder)
  set(scope PUBLIC)
  if(ARGC GREATER 2)
    set(scope ${ARGV2})
  endif()
  string(REPLACE "/" "_" root_name "${folder}")
  set(root "${CMAKE_BINARY_DIR}/include-roots/${root_name}")
  get_filename_component(link_parent "${root}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${link_parent}")
  if(NOT EXISTS "${root}/${folder}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} "${root}")
endfunction()

# octopad_folder_library(<name> [FOLDER <folder>] [EXCLUDE <subfolder>...] [PUBLIC_LIBS libs...]
#                        [PRIVATE_LIBS libs...]): every .cpp below the folder (default: the
# current source folder), its include root, the libraries it links.
function(octopad_folder_library name)
  cmake_parse_arguments(ARG "" "FOLDER" "EXCLUDE;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  if(ARG_FOLDER)
    set(folder "${ARG_FOLDER}")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${folder}/${excluded}/")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    octopad_include_root(${name} "${folder}" PUBLIC)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    octopad_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    octopad_include_root(${name} "${folder}" INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LIBS})
  endif()
endfunction()

# octopad_test_suite(<folder> LIBS libs...): one GoogleTest executable per tests/<folder>.
function(octopad_test_suite folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(exe ${folder}_tests)
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # Tests reach their own helpers as "<folder>/Helper.h" beside them, and the code under test
  # only through the include roots of the libraries they link.
  target_include_directories(${exe} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  target_compile_definitions(${exe} PRIVATE
    OCTOPAD_SHARED_ROMS="${OCTOPAD_SHARED_ROMS}"
    OCTOPAD_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    OCTOPAD_BINARY_DIR="${CMAKE_BINARY_DIR}")
  octopad_warnings(${exe})
  gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${folder})
endfunction()

# cc65 images (ca65/ld65 from the cc65 package): OCTOPAD_CA65 and OCTOPAD_LD65 are empty when the
# toolchain is missing; callers decide whether that is an error (the games) or a skip (fixtures).
find_program(OCTOPAD_CA65 ca65)
find_program(OCTOPAD_LD65 ld65)

# octopad_cc65_image(<image> CONFIG <link map> SOURCES <.s files...> OBJECT_DIR <folder>
#                    [INCLUDE_DIRS <folders...>] [DEFINES <NAME=VALUE...>] [DEPENDS <files...>]
#                    [MAP <file>] [LABELS <file>])
# assembles each source with ca65 (debug info on; the include folders and the symbols given;
# rebuilt when a DEPENDS file such as an included .inc changes) into OBJECT_DIR, then links the
# objects in the order given with ld65 and the link map into <image>, with a map file and a
# VICE label file when asked. The image is an OUTPUT of the build: make a target depend on it.
function(octopad_cc65_image image)
  cmake_parse_arguments(ARG "" "CONFIG;OBJECT_DIR;MAP;LABELS" "SOURCES;INCLUDE_DIRS;DEFINES;DEPENDS" ${ARGN})
  if(NOT OCTOPAD_CA65 OR NOT OCTOPAD_LD65)
    message(FATAL_ERROR "octopad_cc65_image(${image}): ca65 and ld65 (cc65 package) were not found")
  endif()
  get_filename_component(image_name "${image}" NAME)
  get_filename_component(image_stem "${image}" NAME_WE)
  get_filename_component(image_dir "${image}" DIRECTORY)
  set(flags -g)
  foreach(dir IN LISTS ARG_INCLUDE_DIRS)
    list(APPEND flags -I "${dir}")
  endforeach()
  foreach(define IN LISTS ARG_DEFINES)
    list(APPEND flags -D "${define}")
  endforeach()
  set(objects "")
  foreach(src IN LISTS ARG_SOURCES)
    get_filename_component(stem "${src}" NAME_WE)
    set(obj "${ARG_OBJECT_DIR}/${stem}.o")
    if(obj IN_LIST objects)
      message(FATAL_ERROR "octopad_cc65_image(${image}): two sources named ${stem}.s")
    endif()
    add_custom_command(OUTPUT "${obj}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${ARG_OBJECT_DIR}"
      COMMAND "${OCTOPAD_CA65}" ${flags} -o "${obj}" "${src}"
      DEPENDS "${src}" ${ARG_DEPENDS}
      COMMENT "ca65 ${image_stem}/${stem}.s"
      VERBATIM)
    list(APPEND objects "${obj}")
  endforeach()
  set(outputs "")
  if(ARG_MAP)
    list(APPEND outputs -m "${ARG_MAP}")
  endif()
  if(ARG_LABELS)
    list(APPEND outputs -Ln "${ARG_LABELS}")
  endif()
  add_custom_command(OUTPUT "${image}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${image_dir}"
    COMMAND "${OCTOPAD_LD65}" -C "${ARG_CONFIG}" ${outputs} -o "${image}" ${objects}
    DEPENDS ${objects} "${ARG_CONFIG}"
    COMMENT "ld65 ${image_name}"
    VERBATIM)
endfunction()
