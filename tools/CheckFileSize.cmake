# Fails when FILE is not smaller than LIMIT bytes.
file(SIZE "${FILE}" _size)
if(NOT _size LESS LIMIT)
    message(FATAL_ERROR "${FILE} is ${_size} bytes; it must stay below ${LIMIT}")
endif()
message(STATUS "${FILE}: ${_size} bytes (limit ${LIMIT})")
