# Run by `cmake --install` before anything is installed (install(SCRIPT),
# cmake/install_guard.cmake), with _doskit_source and _doskit_build set to
# this tree's folders: an install whose destination lies inside either is
# refused with one line, and nothing is installed.  A checkout cloned to
# ~/doskit and installed with --prefix ~/doskit would otherwise get bin/,
# include/, lib/ and share/ among its own files.

# PATH made absolute (a relative prefix is taken from the folder the install
# runs in), with its symbolic links resolved as far as it exists.
function(_doskit_real_path path var)
  cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
  set(rest "")
  set(existing "${path}")
  while(NOT EXISTS "${existing}")
    cmake_path(GET existing FILENAME name)
    cmake_path(GET existing PARENT_PATH parent)
    if(parent STREQUAL existing)
      break()
    endif()
    set(rest "${name}/${rest}")
    set(existing "${parent}")
  endwhile()
  file(REAL_PATH "${existing}" real)
  cmake_path(APPEND real "${rest}")
  cmake_path(NORMAL_PATH real)
  string(REGEX REPLACE "(.)/$" "\\1" real "${real}")
  set(${var} "${real}" PARENT_SCOPE)
endfunction()

_doskit_real_path("$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" _doskit_destination)
# The build folder first: it lies inside the source folder as a rule, and
# is the one to name then.
foreach(_doskit_tree build source)
  _doskit_real_path("${_doskit_${_doskit_tree}}" _doskit_folder)
  cmake_path(IS_PREFIX _doskit_folder "${_doskit_destination}" _doskit_inside)
  if(_doskit_inside)
    # A message that starts with a space is printed as it is, on one line.
    message(FATAL_ERROR " Not installed: the prefix ${_doskit_destination} lies inside this tree's ${_doskit_tree} \
folder ${_doskit_folder}; give one outside it, such as --prefix \"\$HOME/.local/doskit\"")
  endif()
endforeach()
