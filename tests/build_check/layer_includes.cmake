# Fails when a file of the core, a model or a data layer includes a widget header or
# a file of the interfaces: nothing below the UI may depend on widgets.
# -DSOURCE_DIR=<src/app> -DWIDGETS_DIR=<the QtWidgets include folder>
file(GLOB widget_headers RELATIVE "${WIDGETS_DIR}" "${WIDGETS_DIR}/*")
list(FILTER widget_headers INCLUDE REGEX "^Q[A-Za-z0-9]+$")
string(JOIN "|" widget_names ${widget_headers})

file(GLOB_RECURSE layer_files
  "${SOURCE_DIR}/core/*.h" "${SOURCE_DIR}/core/*.cpp"
  "${SOURCE_DIR}/features/*/models/*.h" "${SOURCE_DIR}/features/*/models/*.cpp"
  "${SOURCE_DIR}/features/*/data/*.h" "${SOURCE_DIR}/features/*/data/*.cpp")

set(offences "")
foreach(file IN LISTS layer_files)
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "[<\"](QtWidgets/|(${widget_names})[>\"]|(ui|desktop|phone_widgets)/)")
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
      string(APPEND offences "  ${shown}: ${line}\n")
    endif()
  endforeach()
endforeach()

if(offences)
  message(FATAL_ERROR "Widget or interface headers below the UI:\n${offences}")
endif()
list(LENGTH layer_files checked)
message(STATUS "${checked} files below the UI, none includes widgets")
