cmake_minimum_required(VERSION 3.25)
# Runs a validator (TOOL, with ARGS) on FILE; fails on its errors and warnings.
# PACKAGE names the Debian package that brings the tool.
find_program(tool_path "${TOOL}")
if(NOT tool_path)
  message(FATAL_ERROR "${TOOL} is not installed (Debian package ${PACKAGE})")
endif()
separate_arguments(args UNIX_COMMAND "${ARGS}")
execute_process(COMMAND "${tool_path}" ${args} "${FILE}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT rc EQUAL 0 OR "${output}${errors}" MATCHES "(^|\n)[^\n]*(error|warning): ")
  message(FATAL_ERROR "${TOOL} finds fault with ${FILE}")
endif()
