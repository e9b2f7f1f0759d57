# Script mode: writes OUT, a C++ file with the text of ROOT/config/settings.json and
# ROOT/server/ad-settings.json.
set(body "")
foreach(entry "config/settings.json|std::string_view builtInSettingsText()"
              "server/ad-settings.json|std::string_view SimulatedReportServer::shippedAdSettings()")
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 file)
    list(GET parts 1 signature)
    file(READ ${ROOT}/${file} text)
    string(FIND "${text}" ")skshipped\"" clash)
    if(NOT clash EQUAL -1)
        message(FATAL_ERROR "${ROOT}/${file} contains the embedding delimiter")
    endif()
    string(APPEND body "${signature} {\n    return R\"skshipped(${text})skshipped\";\n}\n\n")
endforeach()
file(WRITE ${OUT}.tmp "// Generated from config/settings.json and server/ad-settings.json at build time; do not edit.\n#include \"app/headless/NativeServices.h\"\n#include \"app/headless/SimulatedReportServer.h\"\n\nnamespace sk {\n\n${body}} // namespace sk\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
