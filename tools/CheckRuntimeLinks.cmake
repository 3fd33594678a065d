# cmake -DFILE=<program> [-DFORBIDDEN=<regex>] -P CheckRuntimeLinks.cmake
# Built programs may be given away or sold under any terms, so the runtime and the media
# player must never load a library whose licence is the GPL alone. Fails the build when the
# program's resolved libraries name one.
set(_gpl_only "qscintilla|libreadline|libpoppler|libfftw3|libgsl[.]|libmysqlclient")
execute_process(COMMAND ldd ${FILE} OUTPUT_VARIABLE _libs RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "Cannot list the libraries of ${FILE}")
endif()
string(REGEX MATCHALL "[^\n]*(${_gpl_only})[^\n]*" _found "${_libs}")
if(_found)
    message(FATAL_ERROR "${FILE} links a GPL-only library, which built programs cannot carry:\n"
                        "${_found}")
endif()

# Libraries a program must not carry for its own reasons (the stub: the web engine, which only
# the web module loads, on demand).
if(DEFINED FORBIDDEN)
    string(REGEX MATCHALL "[^\n]*(${FORBIDDEN})[^\n]*" _forbidden "${_libs}")
    if(_forbidden)
        message(FATAL_ERROR "${FILE} links libraries it must load only on demand:\n${_forbidden}")
    endif()
endif()
