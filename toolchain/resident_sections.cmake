# cmake -DMAP=<first link's map> -DOUT=<section list> -DOBJDUMP=<objdump>
#       -P resident_sections.cmake
#
# Turns the link map of a resident program's first link
# (toolchain/resident_roots.ld) into the input section list of its resident
# part: every section the roots reached, named by its file (an archive
# member as archive:member): the code, then the data of every kind, constant,
# initialised and zeroed (the resident part holds all of it in the file).
# Within each the most strictly aligned come first (their alignments from
# the objects' section headers), so that no padding lies between a
# byte-aligned piece and a 4-aligned one; otherwise in the order of the map.  The entry jump and the private stack are placed by
# toolchain/resident.ld.in itself.  The real link INCLUDEs the list inside
# the resident output section.
cmake_minimum_required(VERSION 3.20)
if(NOT MAP OR NOT OUT OR NOT OBJDUMP)
  message(FATAL_ERROR "usage: cmake -DMAP=<map> -DOUT=<list> -DOBJDUMP=<objdump> -P resident_sections.cmake")
endif()

# The alignment (as a power of 2) of every section of FILE, an object or an
# archive, as variables align_<file(member) or file>_<section>.
function(read_alignments file)
  execute_process(COMMAND ${OBJDUMP} -h ${file} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${OBJDUMP} -h ${file} failed")
  endif()
  string(REPLACE "\n" ";" headers "${headers}")
  set(owner "${file}")
  foreach(line IN LISTS headers)
    if(line MATCHES "^([^ ]+):     file format ")
      set(member "${CMAKE_MATCH_1}")
      if(file MATCHES "\\.a$")
        set(owner "${file}(${member})")
      endif()
    elseif(line MATCHES "^ +[0-9]+ ([^ ]+) +[0-9a-f]+ +[0-9a-f]+ +[0-9a-f]+ +[0-9a-f]+ +2\\*\\*([0-9]+)")
      string(MAKE_C_IDENTIFIER "align_${owner}_${CMAKE_MATCH_1}" key)
      set(${key} ${CMAKE_MATCH_2} PARENT_SCOPE)
    endif()
  endforeach()
endfunction()
file(READ "${MAP}" map)
# Only the output section of what was reached; debugging sections follow it.
string(FIND "${map}" "\n.reached " start)
if(start EQUAL -1)
  message(FATAL_ERROR "${MAP}: no output section .reached in it")
endif()
string(SUBSTRING "${map}" ${start} -1 map)
string(REGEX MATCH "^\n[^\n]*(\n[ *][^\n]*)*" map "${map}")
# A section name too long for its column stands on a line of its own, its
# address, size and file on the next: join the two.
string(REGEX REPLACE "\n (\\.[^ \n]+)\n +0x" "\n \\1 0x" map "${map}")
string(REGEX MATCHALL "\n \\.[^ \n]+ +0x[0-9a-f]+ +0x[0-9a-f]+ [^\n]+" lines "${map}")

set(text "")
set(data "")
set(count 0)
set(read "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^\n (\\.[^ ]+) +0x[0-9a-f]+ +0x([0-9a-f]+) (.+)$")
    continue()
  endif()
  set(section "${CMAKE_MATCH_1}")
  set(size "${CMAKE_MATCH_2}")
  set(file "${CMAKE_MATCH_3}")
  if(size MATCHES "^0+$" OR section STREQUAL ".text.start" OR section STREQUAL ".private_stack")
    continue()
  endif()
  set(container "${file}")
  if(file MATCHES "^(.+)\\([^()]+\\)$")
    set(container "${CMAKE_MATCH_1}")
  endif()
  if(NOT container IN_LIST read)
    read_alignments("${container}")
    list(APPEND read "${container}")
  endif()
  string(MAKE_C_IDENTIFIER "align_${file}_${section}" key)
  if(NOT DEFINED ${key})
    message(FATAL_ERROR "${MAP}: no alignment of ${section} in ${file}")
  endif()
  if(file MATCHES " ")
    message(FATAL_ERROR "${MAP}: a file name with a space cannot be named in a linker script: ${file}")
  endif()
  # The leading * makes the name a pattern, which ld matches against the
  # files it has, instead of a file of its own to load.
  if(file MATCHES "^(.+)\\(([^()]+)\\)$")
    set(pattern "*${CMAKE_MATCH_1}:${CMAKE_MATCH_2}")
  else()
    set(pattern "*${file}")
  endif()
  if(section MATCHES "^\\.text")
    set(kind text)
  elseif(section MATCHES "^\\.(rodata|data|bss)")
    set(kind data)
  else()
    message(FATAL_ERROR "${MAP}: section ${section} of ${file} is of no kind the resident part has")
  endif()
  # Sorted on "<9 - alignment><position in the map>".
  math(EXPR rank "9 - ${${key}}")
  string(LENGTH "00000${count}" digits)
  math(EXPR from "${digits} - 5")
  string(SUBSTRING "00000${count}" ${from} 5 position)
  list(APPEND ${kind} "${rank}${position}    ${pattern}(${section})")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${MAP}: the roots reached nothing")
endif()
set(list "/* Generated from ${MAP}: the sections the resident roots reach. */\n")
foreach(kind text data)
  list(SORT ${kind})
  foreach(entry IN LISTS ${kind})
    string(SUBSTRING "${entry}" 6 -1 entry)
    string(APPEND list "${entry}\n")
  endforeach()
endforeach()
file(WRITE "${OUT}.new" "${list}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
