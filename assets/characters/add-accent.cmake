# Copies the accent group of one SVG onto a character portrait.
#
#   cmake -DBASE=portrait.svg -DACCENT=accent.svg -DOUT=variant.svg -P add-accent.cmake
#
# Both drawings use the same canvas. The accent file keeps its drawing in one
# top-level <g id="accent"> ... </g>; that group is inserted just before the
# closing </svg> of the portrait, so it is painted last, on top.

foreach(_var BASE ACCENT OUT)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "add-accent.cmake: ${_var} is not set")
  endif()
endforeach()

file(READ "${BASE}" _base)
file(READ "${ACCENT}" _accent)

string(FIND "${_base}" "</svg>" _base_end REVERSE)
string(FIND "${_accent}" "<g id=\"accent\"" _group_begin)
string(FIND "${_accent}" "</svg>" _accent_end REVERSE)
if(_base_end EQUAL -1 OR _group_begin EQUAL -1 OR _accent_end EQUAL -1)
  message(FATAL_ERROR "add-accent.cmake: cannot combine ${BASE} and ${ACCENT}")
endif()

string(SUBSTRING "${_base}" 0 ${_base_end} _head)
math(EXPR _group_length "${_accent_end} - ${_group_begin}")
string(SUBSTRING "${_accent}" ${_group_begin} ${_group_length} _group)

file(WRITE "${OUT}" "${_head}  ${_group}</svg>\n")
