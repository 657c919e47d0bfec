# The check of every resident program at its build, in this tree
# (kit/CMakeLists.txt) and in a project built against the installed package
# (doskit-config.cmake) alike:
#
#   doskit_check_resident_programs(KIT <kit target> GUIDE <resident-guide.md>
#                                  TRANSIENT <member=source>... SPINE <symbol>...)
#
# At the end of the top folder's CMakeLists.txt, when every program is
# defined, each program with a RESIDENT list (DOS_RESIDENT_PROGRAMS,
# toolchain/dos.cmake) gets a target <program>_resident_check, built after
# it, that runs cmake/check_resident_part.cmake on its link map: its
# resident part runs none of the kit's main-line code (TRANSIENT: the
# archive members of kit/transient/), its interrupt handlers and the kit's
# spine (SPINE) lie in its resident part, and its roots are defined.  A
# fault fails the build with a line that names the function and the guide's
# section (GUIDE), and removes the program's file.  Asked for again (a
# second find_package), it is not done twice.
set(_doskit_check_script ${CMAKE_CURRENT_LIST_DIR}/check_resident_part.cmake)

function(doskit_check_resident_programs)
  cmake_parse_arguments(C "" "KIT;GUIDE" "TRANSIENT;SPINE" ${ARGN})
  if(NOT C_KIT OR NOT C_GUIDE OR NOT C_TRANSIENT)
    message(FATAL_ERROR "doskit_check_resident_programs: KIT, GUIDE and TRANSIENT are needed")
  endif()
  get_property(asked GLOBAL PROPERTY DOSKIT_RESIDENT_CHECK)
  if(asked)
    return()
  endif()
  set_property(GLOBAL PROPERTY DOSKIT_RESIDENT_CHECK ON)
  list(JOIN C_TRANSIENT "+" transient)
  list(JOIN C_SPINE "+" spine)
  # The arguments as they are now, not as they are at the end.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL
    _doskit_add_resident_checks [[${C_KIT}]] [[${C_GUIDE}]] [[${transient}]] [[${spine}]] [[${_doskit_check_script}]])")
endfunction()

function(_doskit_add_resident_checks kit guide transient spine script)
  get_property(programs GLOBAL PROPERTY DOS_RESIDENT_PROGRAMS)
  foreach(program IN LISTS programs)
    get_target_property(out ${program} DOS_FILE)
    get_target_property(elf ${program} DOS_ELF)
    get_target_property(roots ${program} DOS_RESIDENT_ROOTS)
    string(REGEX REPLACE "\\.elf$" ".map" map "${elf}")
    get_filename_component(name "${out}" NAME)
    list(JOIN roots "+" roots)
    set(stamp ${CMAKE_BINARY_DIR}/CMakeFiles/doskit_resident_checks/${program}.checked)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=${name} -DMAP=${map} -DKIT=$<TARGET_FILE:${kit}>
              -DTRANSIENT=${transient} -DROOTS=${roots} -DSPINE=${spine} -DOBJDUMP=${DOS_OBJDUMP}
              -DGUIDE=${guide} -DOUT=${out} -DSTAMP=${stamp} -P ${script}
      DEPENDS ${out} ${elf} ${script}
      COMMENT "Checking the resident part of ${name}"
      VERBATIM)
    add_custom_target(${program}_resident_check ALL DEPENDS ${stamp})
    add_dependencies(${program}_resident_check ${program})
  endforeach()
endfunction()
