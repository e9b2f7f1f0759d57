# The level layouts (assets/levels/ground<N>.json) are compiled into sk_prefabs as text, so every
# program (desktop, browser, headless, tests) has them without a file to find or preload.
set(SK_LEVEL_LAYOUTS "")
foreach(n RANGE 1 6)
    list(APPEND SK_LEVEL_LAYOUTS "${PROJECT_SOURCE_DIR}/assets/levels/ground${n}.json")
endforeach()
set(SK_LEVEL_LAYOUTS_CPP "${CMAKE_BINARY_DIR}/generated/LevelLayoutTexts.cpp")
add_custom_command(
    OUTPUT ${SK_LEVEL_LAYOUTS_CPP}
    COMMAND ${CMAKE_COMMAND} -DOUT=${SK_LEVEL_LAYOUTS_CPP} -DDIR=${PROJECT_SOURCE_DIR}/assets/levels
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedLevelLayouts.cmake
    DEPENDS ${SK_LEVEL_LAYOUTS} ${PROJECT_SOURCE_DIR}/cmake/EmbedLevelLayouts.cmake
    COMMENT "Embedding the level layouts")
target_sources(sk_prefabs PRIVATE ${SK_LEVEL_LAYOUTS_CPP})
