# The layers: each folder one library that links only the layers below it.
# At configure time every layer's folder and the folders it may include (its
# own and those of the layers it links, directly or not) are written to
# layers.txt; the test "layers" then reads every source of every layer and
# fails on an include from a folder its library does not link.

set(BRAKMOR_LAYERS
  common=common
  screen=screen
  terminal=terminal
  line=line
  door_files=door/files
  console=console
  game=game
  door=door
)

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
    string(APPEND text "${target}|${folder}|${allowed}\n")
  endforeach()
  file(WRITE "${file}" "${text}")
endfunction()
