# `cmake --install build --prefix P` puts under P what a program of one's own
# needs, and nothing of this tree's tests:
#
#   include/kit/            the kit's headers ("kit/....h") and assembly includes
#   lib/libdoskit.a         the kit
#   lib/cmake/doskit/       the package (find_package(doskit)): dos_program()
#                           (dos.cmake), the linker scripts and the check of a
#                           resident program (resident_check.cmake)
#   bin/                    dosrun (the PC bench), tonecap, dosbox-run,
#                           dosbox-x-run and freedos-run
#   share/doskit/dosbox-x/  what dosbox-x-run runs: the runner, its npm
#                           package files and their install
#   share/doskit/freedos/   what freedos-run runs
#   share/doskit/runner-common/  what both runners share
#   share/doskit/           the guide and the examples
set(package_dir lib/cmake/doskit)

install(TARGETS kit_archive ARCHIVE DESTINATION lib)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/kit/ DESTINATION include/kit
  FILES_MATCHING PATTERN "*.h" PATTERN "*.inc")

# The package file, with the kit's resident roots for a resident program's RESIDENT.
configure_file(${CMAKE_CURRENT_LIST_DIR}/doskit-config.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/doskit-config.cmake @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/doskit-config.cmake DESTINATION ${package_dir})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/resident_check.cmake ${CMAKE_CURRENT_LIST_DIR}/check_resident_part.cmake
  DESTINATION ${package_dir})
install(FILES ${DOS_TOOLCHAIN_DIR}/dos.cmake ${DOS_TOOLCHAIN_DIR}/com.ld ${DOS_TOOLCHAIN_DIR}/exe.ld
  ${DOS_TOOLCHAIN_DIR}/segment.ld ${DOS_TOOLCHAIN_DIR}/resident.ld.in ${DOS_TOOLCHAIN_DIR}/resident_roots.ld
  ${DOS_TOOLCHAIN_DIR}/resident_sections.cmake DESTINATION ${package_dir})

install(TARGETS dosrun tonecap RUNTIME DESTINATION bin)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/dosbox/dosbox-run DESTINATION bin)
# dosbox-x-run finds the runner and the npm package beside its real self, so
# bin/ holds a link to it: the installed copy computes the same package
# folder from the same lock file as the one in this tree.
set(dosbox_x ${PROJECT_SOURCE_DIR}/tools/dosbox-x)
install(PROGRAMS ${dosbox_x}/dosbox-x-run ${dosbox_x}/install DESTINATION share/doskit/dosbox-x)
install(FILES ${dosbox_x}/runner.js ${dosbox_x}/package.json ${dosbox_x}/package-lock.json ${dosbox_x}/README.md
  DESTINATION share/doskit/dosbox-x)
install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(CREATE_LINK ../share/doskit/dosbox-x/dosbox-x-run \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/dosbox-x-run\" SYMBOLIC)")
# freedos-run the same way; both runners take what they share from
# ../runner-common beside their own folder.
install(FILES ${PROJECT_SOURCE_DIR}/tools/runner-common/runner_common.js DESTINATION share/doskit/runner-common)
set(freedos ${PROJECT_SOURCE_DIR}/tools/freedos)
install(PROGRAMS ${freedos}/freedos-run DESTINATION share/doskit/freedos)
install(FILES ${freedos}/runner.js ${freedos}/README.md DESTINATION share/doskit/freedos)
install(CODE "file(CREATE_LINK ../share/doskit/freedos/freedos-run \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/freedos-run\" SYMBOLIC)")

install(FILES ${PROJECT_SOURCE_DIR}/doc/resident-guide.md DESTINATION share/doskit)
# The examples without the list that builds them in this tree.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION share/doskit/examples
  REGEX "/examples/CMakeLists\\.txt$" EXCLUDE)
