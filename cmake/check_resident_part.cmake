# cmake -DPROGRAM=<NAME.COM> -DMAP=<the real link's map> -DKIT=<the kit's archive>
#       -DTRANSIENT=<member=source+...> -DROOTS=<root+root...> -DSPINE=<symbol+...>
#       -DOBJDUMP=<objdump> -DGUIDE=<resident-guide.md> -DOUT=<the program's file>
#       -DSTAMP=<file written when all holds> -P check_resident_part.cmake
#
# What a resident program must not do, checked on the program as linked
# (cmake/resident_check.cmake runs it after every link of a program with a
# RESIDENT list).  Its resident part is what its roots reach; everything past
# it goes back to DOS when it stays resident.  So:
#
#   - the resident part runs none of the kit's main-line code (the archive
#     members of kit/transient/, TRANSIENT, each with its source): printf,
#     getch, exit, the installer.  The build keeps what a handler reaches,
#     that code too, but it is made for the main line only;
#   - every interrupt handler of the program's own objects (code that enters
#     the private stack or passes on to the handler before it) lies in the
#     resident part: one that no root reaches is linked past it, and its
#     vector leads into memory DOS has taken back;
#   - the kit's own resident roots (SPINE, the multiplex handler), when the
#     program has them, lie in the resident part too;
#   - every root that RESIDENT names is defined.
#
# Each fault is one line that names the function, and the guide's section.
# When there is any, the program's file is removed, so that the next build
# links and checks it again, and nothing is left to run.
cmake_minimum_required(VERSION 3.20)
foreach(var PROGRAM MAP KIT OBJDUMP GUIDE OUT STAMP)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "usage: cmake -DPROGRAM=<name> -DMAP=<map> -DKIT=<archive> -DTRANSIENT=<members> "
                        "-DROOTS=<roots> -DSPINE=<symbols> -DOBJDUMP=<objdump> -DGUIDE=<guide> -DOUT=<file> "
                        "-DSTAMP=<file> -P check_resident_part.cmake")
  endif()
endforeach()
foreach(var TRANSIENT ROOTS SPINE)
  string(REPLACE "+" ";" ${var} "${${var}}")
endforeach()
set(section_ref "see \"What may run resident\" in ${GUIDE}")

get_filename_component(binutils "${OBJDUMP}" DIRECTORY)
find_program(CXXFILT NAMES c++filt HINTS "${binutils}")

# The names (mangled or not) in the list VAR, demangled where c++filt is there.
function(demangle var)
  set(names ${${var}})
  if(CXXFILT AND names)
    execute_process(COMMAND ${CXXFILT} ${names} OUTPUT_VARIABLE out RESULT_VARIABLE failed)
    if(NOT failed)
      string(REGEX REPLACE "\n$" "" out "${out}")
      protect(out)
      string(REPLACE "\n" ";" names "${out}")
    endif()
  endif()
  set(${var} "${names}" PARENT_SCOPE)
endfunction()

# The function or object a section holds, by the section's name
# (-ffunction-sections, -fdata-sections), demangled.
function(section_owner section var)
  if(section MATCHES "^\\.(text|rodata|data|bss)\\.(.+)$")
    set(name "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "\\.str1\\.[0-9]+$" "" name "${name}")
    demangle(name)
  else()
    set(name "the ${section} section")
  endif()
  set(${var} "${name}" PARENT_SCOPE)
endfunction()

# No list separators or brackets of CMake's in text split into lines: they
# stand as stand-ins, which the faults get back at the end.
string(ASCII 1 lb)
string(ASCII 2 rb)
string(ASCII 3 semicolon)
macro(protect var)
  string(REPLACE ";" "${semicolon}" ${var} "${${var}}")
  string(REPLACE "[" "${lb}" ${var} "${${var}}")
  string(REPLACE "]" "${rb}" ${var} "${${var}}")
endmacro()

function(run_objdump var)
  execute_process(COMMAND ${OBJDUMP} ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${OBJDUMP} ${ARGN} failed: ${err}")
  endif()
  protect(out)
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

protect(KIT)

# -- the link map: what lies in the resident part, what was linked at all ----
file(READ "${MAP}" map)
string(FIND "${map}" "\nLinker script and memory map\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${MAP}: not a link map")
endif()
string(SUBSTRING "${map}" ${start} -1 map)
string(FIND "${map}" "\n.debug_" end)
if(NOT end EQUAL -1)
  string(SUBSTRING "${map}" 0 ${end} map)
endif()
protect(map)
# A section name too long for its column stands on a line of its own.
string(REGEX REPLACE "\n (\\.[^ \n]+)\n +0x" "\n \\1 0x" map "${map}")

# Input sections as "<file>|<section>", symbols by name, for one output section.
function(output_section name inputs_var symbols_var)
  string(REGEX MATCH "\n\\${name}[ \n][^\n]*(\n[ *][^\n]*)*" chunk "${map}")
  set(inputs "")
  set(symbols "")
  string(REGEX MATCHALL "\n \\.[^ \n]+ +0x[0-9a-f]+ +0x[0-9a-f]+ [^\n]+" lines "${chunk}")
  foreach(line IN LISTS lines)
    # (A MATCHES sets CMAKE_MATCH_n anew: each match is kept first.)
    if(line MATCHES "^\n (\\.[^ ]+) +0x[0-9a-f]+ +0x([0-9a-f]+) (.+)$")
      set(input "${CMAKE_MATCH_3}|${CMAKE_MATCH_1}")
      if(NOT CMAKE_MATCH_2 MATCHES "^0+$")
        list(APPEND inputs "${input}")
      endif()
    endif()
  endforeach()
  string(REGEX MATCHALL "\n +0x[0-9a-f]+ +[^ \n][^\n]*" lines "${chunk}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^\n +0x[0-9a-f]+ +([^ ].*)$")
      set(symbol "${CMAKE_MATCH_1}")
      if(NOT symbol MATCHES "(=|^PROVIDE|^ASSERT)")
        list(APPEND symbols "${symbol}")
      endif()
    endif()
  endforeach()
  set(${inputs_var} "${inputs}" PARENT_SCOPE)
  set(${symbols_var} "${symbols}" PARENT_SCOPE)
endfunction()

output_section(.resident resident_inputs resident_symbols)
if(NOT resident_inputs)
  message(FATAL_ERROR "${MAP}: no resident part in it")
endif()
set(linked_inputs ${resident_inputs})
set(linked_symbols ${resident_symbols})
foreach(name .text .rodata .data .bss)
  output_section(${name} inputs symbols)
  list(APPEND linked_inputs ${inputs})
  list(APPEND linked_symbols ${symbols})
endforeach()
string(REGEX MATCHALL "\nLOAD [^\n]+" loads "${map}")
set(own_objects "")
foreach(line IN LISTS loads)
  string(SUBSTRING "${line}" 6 -1 file)
  if(NOT file STREQUAL KIT)
    list(APPEND own_objects "${file}")
  endif()
endforeach()

set(faults "")

# -- the roots -----------------------------------------------------------
# The map names C++ symbols demangled: a root may be named either way.
foreach(root IN LISTS ROOTS)
  set(shown "${root}")
  demangle(shown)
  if(NOT root IN_LIST linked_symbols AND shown IN_LIST linked_symbols)
    set(root "${shown}")
  endif()
  if(NOT root IN_LIST linked_symbols)
    list(APPEND faults "${PROGRAM}: RESIDENT names ${root}, which the program does not define, so it keeps nothing \
of it (${section_ref})")
  elseif(NOT root IN_LIST resident_symbols)
    list(APPEND faults "${PROGRAM}: the root ${root} lies past the resident part (${section_ref})")
  endif()
endforeach()
foreach(root IN LISTS SPINE)
  if(root IN_LIST linked_symbols AND NOT root IN_LIST resident_symbols)
    list(APPEND faults "${PROGRAM}: ${root}, the kit's multiplex handler, lies past the resident part: nothing \
resident reaches it, so name \${KIT_RESIDENT_SPINE} among RESIDENT (${section_ref})")
  endif()
endforeach()

# -- the kit's main-line code in the resident part ----------------------
set(transient_inputs "")
# The start-up's entry jump (.text.start) opens every program, the resident
# part too (toolchain/resident.ld.in), and has run before anything is
# resident.
foreach(input IN LISTS resident_inputs)
  if(input MATCHES "\\|\\.text\\.start$")
    continue()
  endif()
  if(input MATCHES "^(.*)\\(([^()]+)\\)\\|" AND CMAKE_MATCH_1 STREQUAL KIT)
    set(member "${CMAKE_MATCH_2}")
    foreach(entry IN LISTS TRANSIENT)
      if(entry MATCHES "^([^=]+)=(.+)$" AND CMAKE_MATCH_1 STREQUAL member)
        list(APPEND transient_inputs "${input}")
        set(source_of_${member} "${CMAKE_MATCH_2}")
      endif()
    endforeach()
  endif()
endforeach()
if(transient_inputs)
  # The global symbols that the kit's main-line sections in the resident
  # part define, as "<symbol>|<member>".
  run_objdump(table -t "${KIT}")
  string(REPLACE "\n" ";" table "${table}")
  set(member "")
  set(defined "")
  foreach(line IN LISTS table)
    if(line MATCHES "^([^ ]+):     file format ")
      set(member "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[0-9a-f]+ g......? ([^ \t]+)\t[0-9a-f]+ +([^ ]+)$")
      if("${KIT}(${member})|${CMAKE_MATCH_1}" IN_LIST transient_inputs)
        list(APPEND defined "${CMAKE_MATCH_2}|${member}")
      endif()
    endif()
  endforeach()
  # Every relocation of a resident section outside them that leads into
  # them: "<caller>|<callee>|<member>".
  set(edges "")
  foreach(container IN LISTS own_objects KIT)
    run_objdump(relocations -r "${container}")
    string(REPLACE "\n" ";" relocations "${relocations}")
    set(owner "${container}")
    set(section "")
    foreach(line IN LISTS relocations)
      if(line MATCHES "^([^ ]+):     file format ")
        if(container STREQUAL KIT)
          set(owner "${KIT}(${CMAKE_MATCH_1})")
        endif()
      elseif(line MATCHES "^RELOCATION RECORDS FOR ${lb}([^${rb}]+)${rb}:")
        set(section "")
        if("${owner}|${CMAKE_MATCH_1}" IN_LIST resident_inputs AND
           NOT "${owner}|${CMAKE_MATCH_1}" IN_LIST transient_inputs)
          set(section "${CMAKE_MATCH_1}")
        endif()
      elseif(section AND line MATCHES "^[0-9a-f]+ +[A-Z0-9_]+ +([^ +-]+)")
        set(symbol "${CMAKE_MATCH_1}")
        foreach(entry IN LISTS defined)
          if(entry MATCHES "^([^|]+)\\|(.+)$" AND CMAKE_MATCH_1 STREQUAL symbol)
            list(APPEND edges "${section}|${symbol}|${CMAKE_MATCH_2}")
          endif()
        endforeach()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES edges)
  # A line for each, with the source of the main-line code.
  foreach(edge IN LISTS edges)
    string(REPLACE "|" ";" edge "${edge}")
    list(GET edge 0 section)
    list(GET edge 1 callee)
    list(GET edge 2 member)
    section_owner("${section}" caller)
    demangle(callee)
    list(APPEND faults "${PROGRAM}: ${caller} reaches ${callee}, main-line code of the kit (${source_of_${member}}), \
from the resident part: what stays resident must not run it (${section_ref})")
  endforeach()
  if(NOT edges)
    list(GET transient_inputs 0 first)
    string(REGEX MATCH "\\(([^()]+)\\)\\|(.*)$" first "${first}")
    set(member "${CMAKE_MATCH_1}")
    section_owner("${CMAKE_MATCH_2}" name)
    list(APPEND faults "${PROGRAM}: the resident part holds ${name}, main-line code of the kit \
(${source_of_${member}}): what stays resident must not run it (${section_ref})")
  endif()
endif()

# -- the program's own interrupt handlers, each in the resident part ------
# A handler here is code that enters the private stack (its busy test reads
# private_stack_busy, kit/resident/entry/handler.inc) or jumps far through
# memory to the handler it found in the vector: what only a hook does.  A
# bare IRET is no sign: a program may put one on INT 23h for its main line,
# as irqtone does until it stays resident (DOS takes INT 23h back then).
foreach(object IN LISTS own_objects)
  run_objdump(code -d -r -C -m i8086 --no-show-raw-insn "${object}")
  string(REPLACE "\n" ";" code "${code}")
  set(section "")
  set(first_label "")
  set(handlers "")
  foreach(line IN LISTS code)
    if(line MATCHES "^Disassembly of section ([^ ]+):$")
      set(section "${CMAKE_MATCH_1}")
      set(first_label "")
    elseif(section AND first_label STREQUAL "" AND line MATCHES "^[0-9a-f]+ <(.+)>:$")
      set(first_label "${CMAKE_MATCH_1}")
    elseif(section AND (line MATCHES "^ +[0-9a-f]+:\tljmp[wl]? +\\*" OR
                        line MATCHES "^\t+[0-9a-f]+: R_386_[A-Z0-9]+\tprivate_stack_busy$"))
      list(APPEND handlers "${section}|${first_label}")
      set(section "")
    endif()
  endforeach()
  foreach(handler IN LISTS handlers)
    string(REGEX REPLACE "\\|.*$" "" section "${handler}")
    string(REGEX REPLACE "^[^|]*\\|" "" name "${handler}")
    if(name STREQUAL "")
      set(name "the code of ${section}")
    endif()
    if("${object}|${section}" IN_LIST linked_inputs AND NOT "${object}|${section}" IN_LIST resident_inputs)
      list(APPEND faults "${PROGRAM}: ${name} is an interrupt handler (it enters the private stack or passes on to \
the handler before it) and lies past the resident part, whose memory goes back to DOS when the program stays \
resident: nothing resident reaches it, so name it among RESIDENT (${section_ref})")
    endif()
  endforeach()
endforeach()

if(faults)
  file(REMOVE "${OUT}" "${STAMP}")
  # Each fault on a line of its own: a line that starts with a space is not
  # wrapped.
  list(JOIN faults "\n " text)
  string(REPLACE "${lb}" "[" text "${text}")
  string(REPLACE "${rb}" "]" text "${text}")
  string(REPLACE "${semicolon}" ";" text "${text}")
  message(FATAL_ERROR " ${text}")
endif()
file(WRITE "${STAMP}" "")
