# Installs the build into STAGE for the checks that read the installed files.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
stage_install("${STAGE}")
