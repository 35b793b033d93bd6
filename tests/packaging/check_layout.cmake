# The staged install: every file in place, and the paths the files name
# pointing into this very install.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
check_tree("" "${STAGE}")
