# Building DOS programs with the host's own g++ or clang++.
#
# Sources are compiled as 16-bit real-mode code (-m16: the assembler runs in
# .code16gcc, so 32-bit instructions get operand-size prefixes) for an 80386,
# freestanding, with no exceptions or RTTI.  Objects are linked by GNU ld with
# our own linker scripts: toolchain/com.ld for a .COM, toolchain/exe.ld for a
# tiny-model MZ .EXE.  ld writes an ELF file (its section garbage collection
# works only there), which keeps the symbols and relocations for the tests,
# and objcopy flattens it into the DOS file.

set(DOS_TOOLCHAIN_DIR ${CMAKE_CURRENT_LIST_DIR})
# The kit the programs link, whose include folder (where "kit/....h" lies)
# they compile with: in this tree the archive that kit/ builds, in an
# installed package the imported doskit::kit (doskit-config.cmake).
if(NOT DEFINED DOS_KIT)
  set(DOS_KIT kit_archive)
endif()
set(DOS_OUTPUT_DIR ${CMAKE_BINARY_DIR}/dos CACHE PATH "Where the DOS programs are written")
find_program(DOS_LD NAMES ld.bfd ld REQUIRED)
find_program(DOS_OBJCOPY NAMES objcopy REQUIRED)
find_program(DOS_OBJDUMP NAMES objdump REQUIRED)

# An assembler warning stops the build: in compiled code's .code16gcc it
# marks an instruction whose width the source left to the assembler (an
# interrupt return in an asm() block is written `iretw`).
set(DOS_COMPILE_OPTIONS
  -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic
  -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-stack-protector
  -fomit-frame-pointer -ffunction-sections -fdata-sections -fno-common -mregparm=3
  -Wall -Wextra -Wa,--fatal-warnings)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND DOS_COMPILE_OPTIONS -mpreferred-stack-boundary=2 --param=min-pagesize=0)
  # Data aligned as the ABI wants it and no more: g++ would give a table of
  # 32 bytes or more a 32-byte boundary, padding that a resident part keeps.
  list(APPEND DOS_COMPILE_OPTIONS -malign-data=abi)
else()
  list(APPEND DOS_COMPILE_OPTIONS -mstack-alignment=4)
endif()

# Compile options for one object library of DOS code.
function(dos_objects target)
  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  foreach(source ${ARGN})
    if(source MATCHES "\\.S$" AND NOT ASM IN_LIST languages)
      message(FATAL_ERROR "${target}: ${source} is assembly: name ASM among the project's languages "
                          "(project(<name> LANGUAGES CXX ASM))")
    endif()
  endforeach()
  add_library(${target} OBJECT ${ARGN})
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:${DOS_COMPILE_OPTIONS}>
    $<$<COMPILE_LANGUAGE:ASM>:-m16 -Wa,--fatal-warnings>)
  set_target_properties(${target} PROPERTIES CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON)
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${DOS_KIT},INTERFACE_INCLUDE_DIRECTORIES>)
endfunction()

# dos_program(<target> FILE <NAME.COM|NAME.EXE> SOURCES <src>...
#             [OPTIONS <compile options>...] [RESIDENT <symbol>...])
# Builds one DOS program from its own sources and the kit.  The layout (.COM
# or .EXE) follows the file name's extension.  RESIDENT names the roots of a
# resident .COM: the handlers whose addresses go into vectors and hook
# headers at run time (the program's own, and the kit's spine,
# KIT_RESIDENT_SPINE).  Whatever they reach through their relocations, code
# and data, function by function, is the resident part: a first link keeps
# only that (toolchain/resident_roots.ld), its map becomes the list of those
# sections (toolchain/resident_sections.cmake), and the real link places them
# first; the rest is given back to DOS when the program stays resident
# (toolchain/resident.ld.in).
function(dos_program target)
  cmake_parse_arguments(P "" "FILE" "SOURCES;OPTIONS;RESIDENT" ${ARGN})
  string(TOUPPER "${P_FILE}" upper)
  if(NOT upper STREQUAL P_FILE OR NOT P_FILE MATCHES "^[A-Z0-9_-]?[A-Z0-9_-]?[A-Z0-9_-]?[A-Z0-9_-]?[A-Z0-9_-]?[A-Z0-9_-]?[A-Z0-9_-]?[A-Z0-9_-]\\.(COM|EXE)$")
    message(FATAL_ERROR "${target}: ${P_FILE} is not an upper-case 8.3 .COM or .EXE name")
  endif()
  if(P_FILE MATCHES "\\.EXE$")
    set(script ${DOS_TOOLCHAIN_DIR}/exe.ld)
  else()
    set(script ${DOS_TOOLCHAIN_DIR}/com.ld)
  endif()
  if(P_RESIDENT)
    if(NOT P_FILE MATCHES "\\.COM$")
      message(FATAL_ERROR "${target}: only a .COM has a resident layout")
    endif()
    set(RESIDENT_SECTIONS ${CMAKE_CURRENT_BINARY_DIR}/${target}.resident.ld)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.ld)
    configure_file(${DOS_TOOLCHAIN_DIR}/resident.ld.in ${script} @ONLY)
    list(GET P_RESIDENT 0 first_root)
    set(roots --entry=${first_root})
    foreach(root ${P_RESIDENT})
      list(APPEND roots -u ${root})
    endforeach()
  endif()
  dos_objects(${target}_objects ${P_SOURCES})
  if(P_OPTIONS)
    target_compile_options(${target}_objects PRIVATE ${P_OPTIONS})
  endif()
  # The kit's archive, and in this tree the target that builds it.
  set(kit $<TARGET_FILE:${DOS_KIT}>)
  get_target_property(imported ${DOS_KIT} IMPORTED)
  if(NOT imported)
    list(APPEND kit ${DOS_KIT})
  endif()
  set(out ${DOS_OUTPUT_DIR}/${P_FILE})
  set(elf ${DOS_OUTPUT_DIR}/elf/${P_FILE}.elf)
  set(first_link "")
  if(P_RESIDENT)
    # What the roots reach: linked alone, symbols that only the real link's
    # script defines left open, and turned into the list of sections.
    set(reached ${CMAKE_CURRENT_BINARY_DIR}/${target}.reached)
    set(first_link
      COMMAND ${DOS_LD} -m elf_i386 --gc-sections --unresolved-symbols=ignore-all -z noexecstack
              --no-warn-rwx-segments -T ${DOS_TOOLCHAIN_DIR}/resident_roots.ld -Map ${reached}.map
              -o ${reached}.elf ${roots} $<TARGET_OBJECTS:${target}_objects> $<TARGET_FILE:${DOS_KIT}>
      COMMAND ${CMAKE_COMMAND} -DMAP=${reached}.map -DOUT=${RESIDENT_SECTIONS} -DOBJDUMP=${DOS_OBJDUMP}
              -P ${DOS_TOOLCHAIN_DIR}/resident_sections.cmake)
  endif()
  add_custom_command(
    OUTPUT ${out} ${elf}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DOS_OUTPUT_DIR}/elf
    ${first_link}
    COMMAND ${DOS_LD} -m elf_i386 --gc-sections --emit-relocs -z noexecstack --no-warn-rwx-segments
            -L ${DOS_TOOLCHAIN_DIR} -T ${script}
            -Map ${DOS_OUTPUT_DIR}/elf/${P_FILE}.map -o ${elf}
            -u _start $<TARGET_OBJECTS:${target}_objects> $<TARGET_FILE:${DOS_KIT}>
    COMMAND ${DOS_OBJCOPY} -O binary ${elf} ${out}
    DEPENDS ${target}_objects $<TARGET_OBJECTS:${target}_objects> ${kit}
            ${script} ${DOS_TOOLCHAIN_DIR}/segment.ld ${DOS_TOOLCHAIN_DIR}/resident.ld.in
            ${DOS_TOOLCHAIN_DIR}/resident_roots.ld ${DOS_TOOLCHAIN_DIR}/resident_sections.cmake
    COMMAND_EXPAND_LISTS
    COMMENT "Linking DOS program ${P_FILE}")
  add_custom_target(${target} ALL DEPENDS ${out})
  set_property(TARGET ${target} PROPERTY DOS_FILE ${out})
  set_property(TARGET ${target} PROPERTY DOS_ELF ${elf})
  set_property(GLOBAL APPEND PROPERTY DOS_PROGRAM_TARGETS ${target})
  if(P_RESIDENT)
    # Every program with a resident part, for the check that its resident
    # code reaches only resident memory (tests/resident).
    set_property(GLOBAL APPEND PROPERTY DOS_RESIDENT_PROGRAMS ${target})
    set_property(TARGET ${target} PROPERTY DOS_RESIDENT_ROOTS ${P_RESIDENT})
  endif()
endfunction()
