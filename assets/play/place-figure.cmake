# Places a character portrait into a scene.
#
#   cmake -DSCENE=scene.svg -DFIGURE=portrait.svg -DOUT=picture.svg -P place-figure.cmake
#
# The scene marks the spot with an empty group, e.g.
#   <g id="figure" transform="translate(28 4)"/>
# which is replaced by the same group holding the portrait's drawing, so the
# transform scales and moves the portrait's 120x150 canvas into the scene and
# whatever the scene draws after the mark (a desk, a frame) stays in front.
# The portrait's <g id="backdrop"> ... </g> is left out: the scene is the
# backdrop. An accent added by add-accent.cmake comes along.

foreach(_var SCENE FIGURE OUT)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "place-figure.cmake: ${_var} is not set")
  endif()
endforeach()

file(READ "${SCENE}" _scene)
file(READ "${FIGURE}" _figure)

# The portrait's drawing: everything between its <svg ...> tag and </svg>.
string(FIND "${_figure}" "<svg" _svg_begin)
string(FIND "${_figure}" "</svg>" _svg_end REVERSE)
if(_svg_begin EQUAL -1 OR _svg_end EQUAL -1)
  message(FATAL_ERROR "place-figure.cmake: ${FIGURE} is not an SVG drawing")
endif()
string(SUBSTRING "${_figure}" ${_svg_begin} -1 _after_open)
string(FIND "${_after_open}" ">" _tag_end)
math(EXPR _body_begin "${_svg_begin} + ${_tag_end} + 1")
math(EXPR _body_length "${_svg_end} - ${_body_begin}")
string(SUBSTRING "${_figure}" ${_body_begin} ${_body_length} _body)

# Without the backdrop group (it holds no nested group).
string(FIND "${_body}" "<g id=\"backdrop\">" _backdrop_begin)
if(NOT _backdrop_begin EQUAL -1)
  string(SUBSTRING "${_body}" ${_backdrop_begin} -1 _from_backdrop)
  string(FIND "${_from_backdrop}" "</g>" _backdrop_length)
  string(SUBSTRING "${_body}" 0 ${_backdrop_begin} _before)
  math(EXPR _rest_begin "${_backdrop_length} + 4")
  string(SUBSTRING "${_from_backdrop}" ${_rest_begin} -1 _rest)
  set(_body "${_before}${_rest}")
endif()

# The mark: <g id="figure" ... /> in the scene.
string(FIND "${_scene}" "<g id=\"figure\"" _mark_begin)
if(_mark_begin EQUAL -1)
  message(FATAL_ERROR "place-figure.cmake: ${SCENE} has no <g id=\"figure\" .../> mark")
endif()
string(SUBSTRING "${_scene}" ${_mark_begin} -1 _from_mark)
string(FIND "${_from_mark}" "/>" _mark_close)
string(FIND "${_from_mark}" ">" _first_close)
math(EXPR _slash_at "${_first_close} - 1")
if(_mark_close EQUAL -1 OR NOT _mark_close EQUAL _slash_at)
  message(FATAL_ERROR "place-figure.cmake: the figure mark in ${SCENE} must be an empty <g .../>")
endif()
string(SUBSTRING "${_scene}" 0 ${_mark_begin} _scene_head)
string(SUBSTRING "${_from_mark}" 0 ${_mark_close} _mark_open)
math(EXPR _tail_begin "${_mark_close} + 2")
string(SUBSTRING "${_from_mark}" ${_tail_begin} -1 _scene_tail)

file(WRITE "${OUT}" "${_scene_head}${_mark_open}>${_body}</g>${_scene_tail}")
