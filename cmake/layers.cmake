# The layers of the source tree. Every folder of src/ is one static library that links only the
# layers below it. One include root serves them all, so the compiler cannot stop a source from
# including a header of a layer above its own; the linker and a test do:
# - corvane_check_layer_links() links each layer's objects, all of them, into a program of its
#   own together with only the layers it links: a call into a layer above fails that link;
# - the test layer_includes reads every #include "folder/..." of src/ and fails on a folder
#   that the source's own layer does not link (headers only, such as a struct, included).

# corvane_layer(TARGET FOLDER [LINKS lower layers...] [PRIVATE libraries...]
#               [PLATFORM_INCLUDES folders...]): the static library of the folder src/FOLDER,
# linking the lower layers publicly (their headers are part of its own). PLATFORM_INCLUDES names
# the folders of layers that it links on some platforms only (win: the Windows adapter), whose
# headers it includes under the platform's #if.
function(corvane_layer target folder)
  cmake_parse_arguments(PARSE_ARGV 2 layer "" "" "LINKS;PRIVATE;PLATFORM_INCLUDES")
  add_library(${target} STATIC)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${layer_LINKS} PRIVATE corvane_warnings ${layer_PRIVATE})
  corvane_layer_member(${target} ${folder} PLATFORM_INCLUDES ${layer_PLATFORM_INCLUDES})
endfunction()

# corvane_layer_member(TARGET FOLDER [PLATFORM_INCLUDES folders...]): another target built from
# the sources of src/FOLDER (a program, a DLL); what it links, its sources may include.
function(corvane_layer_member target folder)
  cmake_parse_arguments(PARSE_ARGV 2 member "" "" "PLATFORM_INCLUDES")
  set_property(TARGET ${target} PROPERTY CORVANE_LAYER_FOLDER ${folder})
  set_property(TARGET ${target} PROPERTY CORVANE_PLATFORM_INCLUDES ${member_PLATFORM_INCLUDES})
  set_property(GLOBAL APPEND PROPERTY CORVANE_LAYERS ${target})
endfunction()

# The folders whose headers a layer may include: its own and those of every layer it links,
# directly or through another layer.
function(corvane_layer_folders target out)
  set(seen "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    get_target_property(folder ${current} CORVANE_LAYER_FOLDER)
    if(NOT folder)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(links ${current} LINK_LIBRARIES)
    if(links)
      list(APPEND pending ${links})
    endif()
  endwhile()
  get_target_property(folders ${target} CORVANE_PLATFORM_INCLUDES)
  if(NOT folders)
    set(folders "")
  endif()
  foreach(layer IN LISTS seen)
    get_target_property(folder ${layer} CORVANE_LAYER_FOLDER)
    list(APPEND folders ${folder})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# Called once every layer is made: a link check program per layer, and the list of the folders
# each folder may include, for the test layer_includes.
function(corvane_check_layer_links)
  get_property(layers GLOBAL PROPERTY CORVANE_LAYERS)
  set(main ${CMAKE_BINARY_DIR}/layer_check_main.cpp)
  file(WRITE ${main} "// Links every object of one layer; nothing runs.\nint main() { return 0; }\n")
  set(allowed "")
  foreach(layer IN LISTS layers)
    get_target_property(folder ${layer} CORVANE_LAYER_FOLDER)
    corvane_layer_folders(${layer} folders)
    string(APPEND allowed "${folder}=${folders}\n")
    # The instrumentation of a fuzzing build needs the fuzzer's own link.
    get_target_property(type ${layer} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" AND NOT CORVANE_BUILD_FUZZ)
      get_target_property(links ${layer} LINK_LIBRARIES)
      add_executable(${layer}_link_check ${main} $<TARGET_OBJECTS:${layer}>)
      target_link_libraries(${layer}_link_check PRIVATE ${links})
    endif()
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/layer_folders.txt "${allowed}")
endfunction()
