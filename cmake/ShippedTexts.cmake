# The repository's settings file (config/settings.json) and the server's shipped ad settings
# (server/ad-settings.json) are compiled into sk_app as text, so `stallkeeper autoplay` plays on the
# settings it was built with wherever the program is run from.
set(SK_SHIPPED_TEXTS "${PROJECT_SOURCE_DIR}/config/settings.json" "${PROJECT_SOURCE_DIR}/server/ad-settings.json")
set(SK_SHIPPED_TEXTS_CPP "${CMAKE_BINARY_DIR}/generated/ShippedTexts.cpp")
add_custom_command(
    OUTPUT ${SK_SHIPPED_TEXTS_CPP}
    COMMAND ${CMAKE_COMMAND} -DOUT=${SK_SHIPPED_TEXTS_CPP} -DROOT=${PROJECT_SOURCE_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedShippedTexts.cmake
    DEPENDS ${SK_SHIPPED_TEXTS} ${PROJECT_SOURCE_DIR}/cmake/EmbedShippedTexts.cmake
    COMMENT "Embedding the shipped settings")
target_sources(sk_app PRIVATE ${SK_SHIPPED_TEXTS_CPP})
