# cmake -DNM=<nm> -DLIBRARY=<shared library> -DOUTPUT=<file> -P LentSymbols.cmake
#
# Writes the linker's dynamic list for a program that lends a library what it takes from its
# loader: every symbol the library leaves undefined. The program exports those of them it
# defines and nothing else; the rest (C library, Qt) it does not define, and they stay out.
# The file is rewritten only when its content changes, so that the program relinks only then.
execute_process(COMMAND ${NM} --dynamic --undefined-only --format=just-symbols ${LIBRARY}
                OUTPUT_VARIABLE names RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${NM} could not read ${LIBRARY}")
endif()
string(REGEX REPLACE "@[^\n]*" "" names "${names}")
string(REGEX REPLACE "\n+$" "" names "${names}")
string(REPLACE "\n" "\";\n    \"" names "${names}")
file(WRITE ${OUTPUT}.new "{\n    \"${names}\";\n};\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
