# The game's libraries, one per layer. Each gets an include root of its own in the build tree that
# holds only its own folders (as links to the sources), so a library sees another's headers only
# when it links that library; include spellings stay "platform/display/Stage.h" and the like.
#
#   quib_add_library(NAME [FOLDERS dir...] [SOURCES file...] [HEADERS header...] [EXCLUDE file...])
#
# FOLDERS are src-relative folders: their .cpp files (not those of sub-folders) are built and the
# folder appears in the include root. SOURCES adds single src-relative .cpp files; HEADERS puts single
# src-relative headers in the root; EXCLUDE leaves src-relative .cpp files of FOLDERS out.
function(quib_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "FOLDERS;SOURCES;HEADERS;EXCLUDE")
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  set(sources)
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/src/${excluded})
  endforeach()
  foreach(source IN LISTS ARG_SOURCES)
    list(APPEND sources ${CMAKE_SOURCE_DIR}/src/${source})
  endforeach()
  set(entries ${ARG_FOLDERS} ${ARG_HEADERS})
  foreach(entry IN LISTS entries)
    # A folder inside another listed folder comes with that one's link.
    set(nested FALSE)
    foreach(other IN LISTS entries)
      string(FIND "${entry}" "${other}/" at)
      if(at EQUAL 0)
        set(nested TRUE)
      endif()
    endforeach()
    if(nested)
      continue()
    endif()
    get_filename_component(parent ${root}/${entry} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    # Made again at every configure, so a link follows its folder if the tree moves.
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${entry} ${root}/${entry} SYMBOLIC)
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${root})
  target_compile_options(${name} PRIVATE ${QUIB_STRICT_WARNINGS})
endfunction()
