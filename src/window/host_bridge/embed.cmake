# Writes the C++ source that holds the page scripts shared by both hosts, each
# file as it is, under the name of its file with "_js" for ".js":
#   cmake -DOUTPUT=<file.cpp> -DFILES=<a.js;b.js> -P embed.cmake
set(text "// Generated from src/window/host_bridge/ by embed.cmake: do not edit.\n")
string(APPEND text "#include \"window/host_bridge/page_scripts.h\"\n\n")
foreach(file IN LISTS FILES)
  file(READ "${file}" content)
  get_filename_component(name "${file}" NAME_WE)
  if(content MATCHES "\\)page_script\"")
    message(FATAL_ERROR "${file} holds the raw string's end marker")
  endif()
  string(APPEND text "extern const char ${name}_js[] = R\"page_script(${content})page_script\";\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${text}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
