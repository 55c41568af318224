# The program's icon for the Linux desktop: packaging/tarnix_inspector.svg,
# drawn here, rendered at build time to the sizes of the hicolor theme
# (build/<preset>/icons/hicolor/NxN/apps/tarnix_inspector.png).

find_program(TARNIX_RSVG_CONVERT rsvg-convert)
if(NOT TARNIX_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert is needed to render the icon; install it (Debian: apt-get install librsvg2-bin)")
endif()
find_program(TARNIX_GLIB_COMPILE_RESOURCES glib-compile-resources)
if(NOT TARNIX_GLIB_COMPILE_RESOURCES)
  message(FATAL_ERROR "glib-compile-resources is needed for the window's icon (Debian: apt-get install libglib2.0-dev-bin)")
endif()

set(TARNIX_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/tarnix_inspector.svg)
set(TARNIX_ICON_THEME_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(TARNIX_ICON_SIZES 16 22 24 32 48 64 128 256)

set(TARNIX_ICON_PNGS)
foreach(size IN LISTS TARNIX_ICON_SIZES)
  set(png ${TARNIX_ICON_THEME_DIR}/${size}x${size}/apps/tarnix_inspector.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TARNIX_ICON_THEME_DIR}/${size}x${size}/apps
    COMMAND ${TARNIX_RSVG_CONVERT} --width ${size} --height ${size} --format png --output ${png} ${TARNIX_ICON_SVG}
    DEPENDS ${TARNIX_ICON_SVG}
    COMMENT "Rendering the icon at ${size}x${size}"
    VERBATIM)
  list(APPEND TARNIX_ICON_PNGS ${png})
endforeach()
add_custom_target(tarnix_icon ALL DEPENDS ${TARNIX_ICON_PNGS})

# tarnix_icon_resource(<target> <output.c> <sizes...>)
# Compiles the rendered PNGs of the given sizes into <target> as the GResources
# /tarnix_inspector/icon/<size>.png.
function(tarnix_icon_resource target output)
  set(xml ${output}.gresource.xml)
  set(entries "")
  set(pngs)
  foreach(size IN LISTS ARGN)
    string(APPEND entries "    <file alias=\"${size}.png\">${size}x${size}/apps/tarnix_inspector.png</file>\n")
    list(APPEND pngs ${TARNIX_ICON_THEME_DIR}/${size}x${size}/apps/tarnix_inspector.png)
  endforeach()
  file(WRITE ${xml}.in "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"/tarnix_inspector/icon\">\n${entries}  </gresource>\n</gresources>\n")
  configure_file(${xml}.in ${xml} COPYONLY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${TARNIX_GLIB_COMPILE_RESOURCES} --sourcedir=${TARNIX_ICON_THEME_DIR} --generate-source
            --c-name tarnix_icon --target=${output} ${xml}
    DEPENDS ${xml} ${pngs}
    COMMENT "Compiling the icon into ${target}"
    VERBATIM)
  # The generated source holds the images as long string literals.
  set_source_files_properties(${output} PROPERTIES COMPILE_OPTIONS "-Wno-overlength-strings")
  target_sources(${target} PRIVATE ${output})
endfunction()
