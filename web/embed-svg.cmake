# Writes a script that registers SVG pictures with the player.
#   -DOUT=<file.js>       the script to write
#   -DHEAD=<file.js>      optional script text placed first
#   -DCALL=<function>     the registering function, called once per picture
#   -DPICTURES=<key>|<svg>^...   each picture's key and its SVG source
# The SVG text becomes a JavaScript string literal, so the picture is shown
# from memory and needs no file of its own.
set(_text "")
if(HEAD)
  file(READ "${HEAD}" _text)
endif()
string(REPLACE "^" ";" PICTURES "${PICTURES}")
foreach(_entry IN LISTS PICTURES)
  string(REPLACE "|" ";" _entry "${_entry}")
  list(GET _entry 0 _key)
  list(GET _entry 1 _svg)
  file(READ "${_svg}" _content)
  string(REPLACE "\\" "\\\\" _content "${_content}")
  string(REPLACE "'" "\\'" _content "${_content}")
  string(REPLACE "\r" "" _content "${_content}")
  string(REPLACE "\n" "\\n" _content "${_content}")
  string(REPLACE "</" "<\\/" _content "${_content}")
  string(APPEND _text "${CALL}('${_key}', '${_content}');\n")
endforeach()
file(WRITE "${OUT}" "${_text}")
