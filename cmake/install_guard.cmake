# The first of the install's steps, before any folder's install rules
# (included at the top of CMakeLists.txt): a prefix inside this tree's
# sources or its build is refused, with nothing installed
# (cmake/refuse_prefix_in_tree.cmake).
install(CODE "set(_doskit_source [[${PROJECT_SOURCE_DIR}]])\nset(_doskit_build [[${PROJECT_BINARY_DIR}]])")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/refuse_prefix_in_tree.cmake)
