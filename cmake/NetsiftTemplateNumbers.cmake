# Names every labelled template of the protocol sources once, for the code: each line
# "template NUMBER LABEL" of data/protocol/*.txt becomes
#   constexpr uint16_t kCamelCaseLabel = NUMBER;
# in namespace netsift::templates of OUTPUT. The code uses these names and never a bare
# template number, so a template that moves in the data moves in the code with it, and
# one whose label the code relies on cannot disappear without the build failing.
function(netsift_template_numbers output)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/protocol/*.txt)
  list(SORT sources)
  set(body "")
  foreach(source IN LISTS sources)
    file(STRINGS ${source} lines REGEX "^template[ \t]+[0-9]+[ \t]+[A-Za-z0-9-]+")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "^template[ \t]+([0-9]+)[ \t]+([A-Za-z0-9-]+)" matched "${line}")
      set(number ${CMAKE_MATCH_1})
      string(REPLACE "-" ";" words "${CMAKE_MATCH_2}")
      set(name "k")
      foreach(word IN LISTS words)
        string(SUBSTRING "${word}" 0 1 first)
        string(SUBSTRING "${word}" 1 -1 rest)
        string(TOUPPER "${first}" first)
        string(APPEND name "${first}${rest}")
      endforeach()
      string(APPEND body "constexpr uint16_t ${name} = ${number};\n")
    endforeach()
  endforeach()
  set(text "// Made by the build from the template labels of data/protocol/*.txt; do not edit.\n#pragma once\n\n#include <cstdint>\n\nnamespace netsift::templates {\n\n${body}\n}  // namespace netsift::templates\n")
  if(EXISTS ${output})
    file(READ ${output} previous)
  endif()
  if(NOT previous STREQUAL text)
    file(WRITE ${output} "${text}")
  endif()
endfunction()
