# The project's warnings, set on each of its own targets rather than on the whole directory, so
# that code of other projects built alongside (a fuzzing engine, a test framework) keeps its own.
option(DLS_WERROR "Treat warnings as errors" OFF)

function(dls_warnings)
    foreach(target IN LISTS ARGN)
        target_compile_options(${target} PRIVATE -Wall -Wextra)
        if(DLS_WERROR)
            # GCC 12 reports these from inlined standard-library code at -O2 where no bound is
            # crossed.
            target_compile_options(${target} PRIVATE -Werror -Wno-error=array-bounds
                                   -Wno-error=stringop-overflow -Wno-error=restrict)
        endif()
    endforeach()
endfunction()
