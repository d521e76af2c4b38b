# The desktop compiles the header-only libraries into the program (stb_image and stb_image_write, tinygltf,
# toml++ in wc_third_party; fmt header-only) rather than linking Debian's shared builds of them: each shared
# library is one more object that the dynamic loader maps and relocates before main, and that the symbol
# lookups of every library loaded after it (the GL driver's too) walk past. The web build does the same in
# cmake/Web.cmake. Targets link ${WC_STB}, ${WC_TOMLPP}, ${WC_TINYGLTF} and ${WC_FMT}.
pkg_get_variable(wc_stb_include stb includedir)
add_library(wc_third_party STATIC ${CMAKE_CURRENT_LIST_DIR}/ThirdPartyParts.cpp)
target_include_directories(wc_third_party SYSTEM PRIVATE ${wc_stb_include})
target_compile_definitions(wc_third_party PRIVATE TOML_HEADER_ONLY=0)
target_link_libraries(wc_third_party PRIVATE nlohmann_json::nlohmann_json)
# The implementations are position-independent: the game's modules and tests link them too.
set_target_properties(wc_third_party PROPERTIES POSITION_INDEPENDENT_CODE ON)

add_library(wc_stb INTERFACE)
target_include_directories(wc_stb SYSTEM INTERFACE ${wc_stb_include})
target_link_libraries(wc_stb INTERFACE wc_third_party)
add_library(wc_tomlpp INTERFACE)
target_compile_definitions(wc_tomlpp INTERFACE TOML_HEADER_ONLY=0)
target_link_libraries(wc_tomlpp INTERFACE wc_third_party)
add_library(wc_tinygltf INTERFACE)
target_link_libraries(wc_tinygltf INTERFACE wc_third_party nlohmann_json::nlohmann_json)

# spdlog's header-only target asks for the shared fmt; the header-only fmt serves it as well.
if(TARGET spdlog::spdlog_header_only)
  set_property(TARGET spdlog::spdlog_header_only PROPERTY INTERFACE_LINK_LIBRARIES Threads::Threads fmt::fmt-header-only)
endif()

set(WC_STB wc_stb)
set(WC_TOMLPP wc_tomlpp)
set(WC_TINYGLTF wc_tinygltf)
set(WC_FMT fmt::fmt-header-only)
