# Writes the C++ source that holds the compatibility files, each as it is:
#   cmake -DOUTPUT=<file.cpp> -DFILES=<a.js;b.js;...> -P embed.cmake
# Files are taken in the order given (sorted by the caller); each becomes a
# user script.
set(text "// Generated from src/window/gtk/module/webkit_compat/ by embed.cmake: do not edit.\n")
string(APPEND text "#include \"window/gtk/module/webkit_compat.h\"\n\nconst WebKitCompatFile webkit_compat_files[] = {\n")
set(count 0)
foreach(file IN LISTS FILES)
  file(READ "${file}" content)
  get_filename_component(name "${file}" NAME)
  if(content MATCHES "\\)webkit_compat\"")
    message(FATAL_ERROR "${file} holds the raw string's end marker")
  endif()
  string(APPEND text "    {\"${name}\", R\"webkit_compat(${content})webkit_compat\"},\n")
  math(EXPR count "${count} + 1")
endforeach()
string(APPEND text "};\nconst std::size_t webkit_compat_file_count = ${count};\n")
file(WRITE "${OUTPUT}.tmp" "${text}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
