# What the GTK host injects into the front-end for WebKit (see
# webkit_compat.h): every .js file of this folder, embedded at build
# time. Sets WEBKIT_COMPAT_SOURCE, the generated source to compile in.
file(GLOB webkit_compat_inputs CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/*.js)
list(SORT webkit_compat_inputs)
set(WEBKIT_COMPAT_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/webkit_compat_files.cpp)
add_custom_command(OUTPUT ${WEBKIT_COMPAT_SOURCE}
  COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${WEBKIT_COMPAT_SOURCE}" "-DFILES=${webkit_compat_inputs}"
          -P ${CMAKE_CURRENT_LIST_DIR}/embed.cmake
  DEPENDS ${webkit_compat_inputs} ${CMAKE_CURRENT_LIST_DIR}/embed.cmake
  COMMENT "Embedding the WebKit compatibility files"
  VERBATIM)
