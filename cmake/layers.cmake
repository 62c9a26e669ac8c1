# The layers: each folder one library that links only the layers below it.
# At configure time every layer's folder and the folders it may include (its
# own and those of the layers it links, directly or not) are written to
# layers.txt; the test "layers" then reads every file of every layer and
# fails on an include from a folder its library does not link. At generate
# time each layer's archive, the layers it links and its own outside
# libraries are written to layer_archives.txt; the test "layers_symbols"
# then fails on a symbol that a library uses and none of those define.

set(BRAKMOR_LAYERS
  common=common
  screen=screen
  terminal=terminal
  attach=attach
  line=line
  door_files=door/files
  console=console
  game=game
  door=door
)

# The layers that reach no operating system: their standard headers and the
# runtime symbols they use come from an allow-list, so that a file, a
# descriptor, a signal, a thread, the clock or the environment is reached
# only through a layer below.
set(BRAKMOR_SEALED_LAYERS door game)

# Every layer's target name, in the list's order.
function(brakmor_layer_targets out)
  set(targets "")
  foreach(entry IN LISTS BRAKMOR_LAYERS)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 target)
    list(APPEND targets ${target})
  endforeach()
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()

function(brakmor_layer_folder target out)
  foreach(entry IN LISTS BRAKMOR_LAYERS)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 name)
    list(GET pair 1 folder)
    if(name STREQUAL target)
      set(${out} "${folder}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# The layer targets that target links: its own links, and what those pass on
# to their users (their public links), and so on down.
function(brakmor_layer_links target out)
  set(seen "")
  set(queue "${target}")
  set(property LINK_LIBRARIES)
  while(queue)
    list(POP_FRONT queue current)
    get_target_property(links ${current} ${property})
    set(property INTERFACE_LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      brakmor_layer_folder("${link}" folder)
      if(folder AND NOT link IN_LIST seen)
        list(APPEND seen "${link}")
        list(APPEND queue "${link}")
      endif()
    endforeach()
  endwhile()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

function(brakmor_layers_write file)
  set(text "")
  foreach(entry IN LISTS BRAKMOR_LAYERS)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 target)
    list(GET pair 1 folder)
    brakmor_layer_links(${target} links)
    set(allowed "${folder}")
    foreach(link IN LISTS links)
      brakmor_layer_folder("${link}" link_folder)
      list(APPEND allowed "${link_folder}")
    endforeach()
    string(REPLACE ";" "," allowed "${allowed}")
    brakmor_layer_kind(${target} kind)
    string(APPEND text "${target}|${folder}|${allowed}|${kind}\n")
  endforeach()
  file(WRITE "${file}" "${text}")
endfunction()

function(brakmor_layer_kind target out)
  if(target IN_LIST BRAKMOR_SEALED_LAYERS)
    set(${out} sealed PARENT_SCOPE)
  else()
    set(${out} open PARENT_SCOPE)
  endif()
endfunction()

# The library files that target links of its own from outside the layers:
# what its non-layer link targets (brakmor_ncursesw, brakmor_telnet) bring.
function(brakmor_layer_outside target out)
  set(files "")
  get_target_property(queue ${target} LINK_LIBRARIES)
  while(queue)
    list(POP_FRONT queue item)
    brakmor_layer_folder("${item}" folder)
    if(folder)
      continue()
    elseif(TARGET "${item}")
      get_target_property(type ${item} TYPE)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        list(APPEND files "$<TARGET_FILE:${item}>")
      endif()
      get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
      if(links)
        list(APPEND queue ${links})
      endif()
    elseif(IS_ABSOLUTE "${item}")
      list(APPEND files "${item}")
    endif()
  endwhile()
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

# Writes, once the build knows where each archive lands, one line a layer:
# target|archive|the layer targets it links|its outside library files|kind.
function(brakmor_layer_archives_write file)
  set(text "")
  brakmor_layer_targets(targets)
  foreach(target IN LISTS targets)
    brakmor_layer_links(${target} links)
    brakmor_layer_outside(${target} outside)
    brakmor_layer_kind(${target} kind)
    string(REPLACE ";" "," links "${links}")
    string(REPLACE ";" "," outside "${outside}")
    string(APPEND text "${target}|$<TARGET_FILE:${target}>|${links}|${outside}|${kind}\n")
  endforeach()
  file(GENERATE OUTPUT "${file}" CONTENT "${text}")
endfunction()

# Writes the files of the C and C++ runtime that the compiler links, one a
# line: what the symbol check takes from outside every layer.
function(brakmor_runtime_write file)
  set(text "")
  set(names libstdc++.so.6 libm.so.6 libc.so.6 libc_nonshared.a libgcc_s.so.1 libgcc.a crtbeginS.o)
  if(BRAKMOR_SANITIZE)
    list(APPEND names libasan.so libubsan.so)
  endif()
  foreach(name IN LISTS names)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
      OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} names no file for ${name}")
    endif()
    file(REAL_PATH "${path}" path)
    string(APPEND text "${path}\n")
  endforeach()
  file(WRITE "${file}" "${text}")
endfunction()
