# SPDX-License-Identifier: MIT
# Runs PROGRAM (under EMULATOR, a cross build's, when given) and fails unless
# it ends with status 0 and writes exactly the bytes of EXPECTED on standard
# output.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} OUTPUT_VARIABLE got ERROR_VARIABLE err RESULT_VARIABLE status)
file(READ ${EXPECTED} want)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ended with status ${status}: ${err}")
endif()
if(NOT got STREQUAL want)
    message(FATAL_ERROR "${PROGRAM} wrote:\n${got}\nwhere ${EXPECTED} holds:\n${want}")
endif()
