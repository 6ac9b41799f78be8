# Fails when a source file includes a header of a higher floor (or of another folder on
# its own floor). Run as: cmake -DSOURCE_DIR=<tree> -P CheckIncludeFloors.cmake
# The floors, lowest first, the folders of one floor separated by "|"; a folder is one
# build target, and a nested folder (ui/forms) is its own folder, not part of its parent.
# docs/architecture.md explains them.
set(FLOORS
  "common"
  "i18n"
  "numerics"
  "workfiles"
  "session"
  "ui/forms"
  "ui/chart"
  "ui|cli")

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

list(LENGTH FLOORS floorCount)
math(EXPR last "${floorCount} - 1")
set(allFolders "")
foreach(i RANGE ${last})
  list(GET FLOORS ${i} folders)
  string(REPLACE "|" ";" folders "${folders}")
  foreach(folder IN LISTS folders)
    set(FLOOR_OF_${folder} ${i})
    list(APPEND allFolders ${folder})
  endforeach()
endforeach()

# The folder of an included path: the longest known folder it starts with.
function(folder_of path out)
  set(best "")
  foreach(folder IN LISTS allFolders)
    string(LENGTH "${folder}" n)
    string(LENGTH "${best}" b)
    if(path MATCHES "^${folder}/" AND n GREATER b)
      set(best ${folder})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(faults 0)
set(checked 0)
foreach(i RANGE ${last})
  list(GET FLOORS ${i} folders)
  string(REPLACE "|" ";" folders "${folders}")
  foreach(folder IN LISTS folders)
    file(GLOB sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp"
      "${SOURCE_DIR}/${folder}/*.inc")
    foreach(source IN LISTS sources)
      math(EXPR checked "${checked} + 1")
      file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
        folder_of("${included}" target)
        if(target STREQUAL "" OR target STREQUAL folder)
          continue()
        endif()
        if(FLOOR_OF_${target} GREATER_EQUAL ${i})
          string(STRIP "${line}" line)
          message("${source}: ${line}: ${folder}/ (floor ${i}) may not include ${target}/ (floor ${FLOOR_OF_${target}})")
          math(EXPR faults "${faults} + 1")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no sources found under ${SOURCE_DIR}")
endif()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the floor order")
endif()
message("include floors: ${checked} files, no include against the floor order")
