# Compiles the Windows resource script with MinGW's windres, reads the
# object back as a resource script and checks what the executable will carry.
# -DWINDRES=... -DRC=... -DPREPROCESSOR=... -DOUT=... -DVERSION=...
execute_process(
  COMMAND ${WINDRES} --preprocessor=${PREPROCESSOR} --preprocessor-arg=-E --preprocessor-arg=-xc
          --preprocessor-arg=-DRC_INVOKED -i ${RC} -O coff -o ${OUT}.o
  RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "windres failed: ${errors}")
endif()
execute_process(COMMAND ${WINDRES} -i ${OUT}.o -O rc -o ${OUT}.rc RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "windres could not read its object back")
endif()
file(READ ${OUT}.rc script)

string(REGEX MATCHALL "[0-9]+ 3 /\\* RT_ICON \\*/" icons "${script}")
list(LENGTH icons icon_count)
set(expected
  "\"MAINICON\" 14 /\\* RT_GROUP_ICON \\*/"
  "1 24 /\\* RT_MANIFEST \\*/"
  "level=\"\"asInvoker\"\""
  ">false</dpiAware>"
  ">false</longPathAware>"
  "Microsoft.Windows.Common-Controls\"\" version=\"\"6.0.0.0"
  "assemblyIdentity version=\"\"${VERSION}\"\"")
foreach(pattern IN LISTS expected)
  if(NOT script MATCHES "${pattern}")
    message(FATAL_ERROR "missing from the resources: ${pattern}")
  endif()
endforeach()
if(NOT icon_count EQUAL 6)
  message(FATAL_ERROR "expected 6 icon images, found ${icon_count}")
endif()
if(script MATCHES "RT_VERSION")
  message(FATAL_ERROR "the executable carries no version information")
endif()
message(STATUS "resources: MAINICON with ${icon_count} images, manifest")
