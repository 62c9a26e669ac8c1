# cmake -DLAYERS=layers.txt -DSOURCE_DIR=... [-DPENDING=fence_pending.txt] -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
#
# Reads every file under every layer's folder, whatever its name (a folder
# that is itself a layer, such as door/files, belongs to that layer), and
# fails on an include, quoted or in angle brackets, of a layer folder that
# the file's library does not link. A sealed layer (door, game) includes only
# the standard headers below; the other layers under door/ and game/ include
# no operating-system header. layers.txt: target|folder|allowed folders|kind.

file(STRINGS "${LAYERS}" layer_lines)
set(layer_folders "")
foreach(line IN LISTS layer_lines)
  string(REPLACE "|" ";" fields "${line}")
  list(GET fields 1 folder)
  list(APPEND layer_folders "${folder}")
endforeach()

# The standard headers of a sealed layer: strings, containers, algorithms,
# arithmetic and formatting into memory. <cstdio> is here for snprintf, the
# one formatting into memory that the door uses; its files and streams are
# barred by the symbol check (cmake/sealed_runtime.txt), which tells snprintf
# from fopen where a header cannot. Time comes through the clock seam, so
# <chrono> is not here; nor <random>, whose random_device reads the system.
set(sealed_headers
  algorithm array bit cassert cctype charconv climits cmath compare concepts
  cstddef cstdint cstdio cstring deque exception functional initializer_list
  iterator limits list map memory new numeric optional set span stdexcept
  string string_view tuple type_traits unordered_map unordered_set utility
  variant vector)
set(os_headers "unistd.h|fcntl.h|poll.h|termios.h|dirent.h|pthread.h|signal.h|time.h|dlfcn.h|netdb.h|sched.h|spawn.h|sys/[a-z_]+\\.h|linux/[a-z_]+\\.h|arpa/[a-z_]+\\.h|netinet/[a-z_]+\\.h|net/[a-z_]+\\.h")

# The include exceptions that a move under way takes out: "file|header".
set(pending "")
if(PENDING)
  file(STRINGS "${PENDING}" pending_lines REGEX "^include\\|")
  foreach(line IN LISTS pending_lines)
    string(REPLACE "|" ";" fields "${line}")
    list(GET fields 1 file)
    list(GET fields 2 header)
    list(APPEND pending "${file}|${header}")
  endforeach()
endif()
set(pending_used "")

# The layer folder a path from the project root lies in, or "" for none:
# the longest layer folder that is a leading part of it.
function(layer_of path out)
  set(best "")
  foreach(folder IN LISTS layer_folders)
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    string(LENGTH "${best}" best_length)
    if(head STREQUAL "${folder}/" AND length GREATER best_length)
      set(best "${folder}")
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(failures 0)
macro(fence_fail text)
  message(NOTICE "FAIL ${text}")
  math(EXPR failures "${failures} + 1")
endmacro()

# The angle-bracket header path, outside the layers, as the file's layer may
# include it.
macro(check_system_header)
  if(kind STREQUAL "sealed" AND NOT path IN_LIST sealed_headers)
    if("${shown}|${path}" IN_LIST pending)
      list(APPEND pending_used "${shown}|${path}")
    else()
      fence_fail("${shown}: includes <${path}>, which is not among the standard headers that ${target} may include (cmake/check_layers.cmake)")
    endif()
  elseif(folder MATCHES "^(door|game)(/|$)" AND path MATCHES "^(${os_headers})$")
    fence_fail("${shown}: includes the operating-system header <${path}>")
  endif()
endmacro()

# The include line of file shown, of layer target.
macro(check_include)
  if(NOT include MATCHES "#[ \t]*[a-z_]+[ \t]*([\"<])([^\">]+)[\">]")
    fence_fail("${shown}: an include the check cannot read: ${include}")
  else()
    set(quote "${CMAKE_MATCH_1}")
    set(path "${CMAKE_MATCH_2}")
    set(shown_path "\"${path}\"")
    if(quote STREQUAL "<")
      set(shown_path "<${path}>")
    endif()
    layer_of("${path}" included)
    if(path MATCHES "(^|/)\\.\\.?/")
      fence_fail("${shown}: includes ${shown_path}, a relative path; name it from the project root")
    elseif(included AND NOT included IN_LIST allowed)
      fence_fail("${shown}: includes ${shown_path} from ${included}/, which ${target} does not link")
    elseif(NOT included AND quote STREQUAL "\"")
      fence_fail("${shown}: includes \"${path}\", which is in no layer")
    elseif(NOT included)
      check_system_header()
    endif()
  endif()
endmacro()

foreach(line IN LISTS layer_lines)
  string(REPLACE "|" ";" fields "${line}")
  list(GET fields 0 target)
  list(GET fields 1 folder)
  list(GET fields 2 allowed_text)
  list(GET fields 3 kind)
  string(REPLACE "," ";" allowed "${allowed_text}")
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*")
  foreach(shown IN LISTS files)
    layer_of("${shown}" owner)
    if(NOT owner STREQUAL folder)
      continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${shown}" includes REGEX "^[ \t]*#[ \t]*(include|import)")
    foreach(include IN LISTS includes)
      check_include()
    endforeach()
  endforeach()
endforeach()

foreach(entry IN LISTS pending)
  if(NOT entry IN_LIST pending_used)
    fence_fail("${PENDING}: the pending exception ${entry} matches nothing now; remove it")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) outside the layers")
endif()
list(LENGTH layer_lines count)
message(STATUS "every include of ${count} layers stays inside what its library links")
