# Included from game/foundation/CMakeLists.txt: lists and dictionaries stored as .NET-compatible text.
add_library(wc_prefs_utility STATIC ${CMAKE_CURRENT_LIST_DIR}/PrefsUtility.cpp)
target_include_directories(wc_prefs_utility PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(wc_prefs_utility PUBLIC wc_codec wc_core wc_prefs)
