# The web build (emscripten): every library comes from one prefix built for WebAssembly by tools/web/deps
# instead of from the system. Each is made here as an imported target of the name find_package gives on the
# desktop (SDL2::SDL2, SQLite::SQLite3, ...), and the find_package and pkg_check_modules calls of the module
# folders are answered from this file, so those folders read the same for both builds.
set(WC_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "Libraries built for WebAssembly (include/, lib/), as tools/web/deps makes them")
option(WC_WEB_THREADS "Build with pthreads: only for pages served cross-origin isolated, and a prefix built with -pthread" OFF)
option(WC_WEB_LTO "Link-time optimisation: 3% less to download, twice the build time" OFF)

# What a phone downloads counts more than the last few percent of speed: the frame's own work is a few
# milliseconds, the rest is the browser's drawing. -Os gives 1.8 MB of gzipped wasm, -O3 2.0 MB.
foreach(lang C CXX)
  set(CMAKE_${lang}_FLAGS_RELEASE "-Os -DNDEBUG")
  if(WC_WEB_LTO)
    string(APPEND CMAKE_${lang}_FLAGS_RELEASE " -flto")
  endif()
endforeach()

set(wc_web_include "${WC_WEB_PREFIX}/include")
set(wc_web_lib "${WC_WEB_PREFIX}/lib")
foreach(needed include/SDL2/SDL.h include/sqlite3.h include/bullet/btBulletDynamicsCommon.h include/freetype2/ft2build.h
               lib/libSDL2.a lib/libBulletDynamics.a lib/libfreetype.a lib/libsqlite3.a)
  if(NOT EXISTS "${WC_WEB_PREFIX}/${needed}")
    message(FATAL_ERROR "The web libraries are missing (${WC_WEB_PREFIX}/${needed}): run tools/web/deps first, "
                        "or point WC_WEB_PREFIX at a prefix that holds them")
  endif()
endforeach()

# Header-only libraries the prefix does not carry are copied from the system's packages into the build tree:
# their headers are the same for every target, and copying them keeps the rest of /usr/include out of sight.
set(wc_web_copied "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${wc_web_copied}")
foreach(header CLI nlohmann spdlog fmt toml++ stb tiny_gltf.h)
  if(NOT EXISTS "${wc_web_include}/${header}" AND NOT EXISTS "${wc_web_copied}/${header}")
    if(NOT EXISTS "/usr/include/${header}")
      message(FATAL_ERROR "The header-only library ${header} is in neither ${wc_web_include} nor /usr/include")
    endif()
    file(COPY "/usr/include/${header}" DESTINATION "${wc_web_copied}")
  endif()
endforeach()
set(wc_web_includes "${wc_web_include}" "${wc_web_copied}")
# stb's headers are included both as <stb/x.h> and as <x.h>.
set(wc_web_stb "${wc_web_include}/stb")
if(NOT EXISTS "${wc_web_stb}/stb_image.h")
  set(wc_web_stb "${wc_web_copied}/stb")
endif()

# emcc's JavaScript optimiser needs acorn, which Debian installs outside node's own search path (node-acorn).
if(EXISTS /usr/share/nodejs/acorn AND NOT "$ENV{NODE_PATH}" MATCHES "/usr/share/nodejs")
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=/usr/share/nodejs")
endif()

# Standard headers this emscripten's libc++ lacks (cmake/web/include).
include_directories(SYSTEM "${CMAKE_CURRENT_LIST_DIR}/web/include")
# C++ exceptions in the browser's own WebAssembly exception handling: emscripten's JavaScript way would make
# every call that may unwind a round trip through a JavaScript wrapper (invoke_*), which costs at start-up
# above all, where each function runs for the first time. Every browser with WebGL 2 that runs the page
# has it.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# Modules are linked into the program and found by name (engine/core/LinkedPluginLibrary.cpp).
add_compile_definitions(WC_MODULES_LINKED_IN=1)
if(WC_WEB_THREADS)
  add_compile_options(-pthread)
  add_link_options(-pthread -sPTHREAD_POOL_SIZE=4)
endif()

# wc_web_target(<name> [LIBS files...] [INCLUDES dirs...] [DEFINES defs...] [LINK targets...])
function(wc_web_target name)
  cmake_parse_arguments(W "" "" "LIBS;INCLUDES;DEFINES;LINK" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(includes ${W_INCLUDES})
  if(NOT includes)
    set(includes ${wc_web_includes})
  endif()
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}")
  set(libs)
  foreach(lib ${W_LIBS})
    list(APPEND libs "${wc_web_lib}/${lib}")
  endforeach()
  if(libs OR W_LINK)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs};${W_LINK}")
  endif()
  if(W_DEFINES)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${W_DEFINES}")
  endif()
endfunction()

# Implementations of the header-only libraries that the desktop takes from shared libraries (stb, tinygltf,
# toml++), compiled once.
add_library(wc_web_third_party STATIC ${CMAKE_CURRENT_LIST_DIR}/ThirdPartyParts.cpp)
target_include_directories(wc_web_third_party SYSTEM PRIVATE ${wc_web_includes} ${wc_web_stb})
target_compile_definitions(wc_web_third_party PRIVATE TOML_HEADER_ONLY=0)

add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
if(WC_WEB_THREADS)
  set_target_properties(Threads::Threads PROPERTIES INTERFACE_LINK_LIBRARIES -pthread)
endif()
wc_web_target(SDL2::SDL2 LIBS libSDL2.a INCLUDES "${wc_web_include}/SDL2")
wc_web_target(SQLite::SQLite3 LIBS libsqlite3.a)
wc_web_target(Freetype::Freetype LIBS libfreetype.a INCLUDES "${wc_web_include}/freetype2")
wc_web_target(nlohmann_json::nlohmann_json)
wc_web_target(fmt::fmt DEFINES FMT_HEADER_ONLY)
wc_web_target(spdlog::spdlog DEFINES SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
wc_web_target(CLI11::CLI11)
wc_web_target(TinyGLTF::TinyGLTF LINK wc_web_third_party)
# engine/physics reads these as CMake's FindBullet sets them.
set(BULLET_INCLUDE_DIRS "${wc_web_include}/bullet")
set(BULLET_LIBRARIES "${wc_web_lib}/libBulletDynamics.a" "${wc_web_lib}/libBulletCollision.a"
                     "${wc_web_lib}/libLinearMath.a")

# find_package(<name>) finds these stand-ins first; the targets above are what they stand for.
set(wc_web_find "${CMAKE_BINARY_DIR}/web-find")
foreach(package Threads SDL2 SQLite3 Freetype nlohmann_json fmt spdlog CLI11 TinyGLTF Bullet)
  file(CONFIGURE OUTPUT "${wc_web_find}/Find${package}.cmake"
       CONTENT "# Made by cmake/Web.cmake: the web build's ${package} is an imported target of that file.\nset(${package}_FOUND TRUE)\n")
endforeach()
list(PREPEND CMAKE_MODULE_PATH "${wc_web_find}")

# pkg_check_modules(... tomlplusplus / stb) reads these, and sees nothing of the system's.
set(wc_web_pc "${CMAKE_BINARY_DIR}/web-pkgconfig")
file(CONFIGURE OUTPUT "${wc_web_pc}/tomlplusplus.pc" CONTENT
     "Name: tomlplusplus\nDescription: TOML (implementation in wc_web_third_party)\nVersion: 3\nCflags: -I${wc_web_include} -I${wc_web_copied} -DTOML_HEADER_ONLY=0\n")
file(CONFIGURE OUTPUT "${wc_web_pc}/stb.pc" CONTENT
     "Name: stb\nDescription: stb (implementation in wc_web_third_party)\nVersion: 0\nCflags: -I${wc_web_stb} -I${wc_web_include} -I${wc_web_copied}\n")
set(ENV{PKG_CONFIG_LIBDIR} "${wc_web_pc}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# wc_link_plugins(<target>): the modules the desktop loads at run time are linked into <target>.
function(wc_link_plugins target)
  get_property(plugins GLOBAL PROPERTY WC_PLUGINS)
  if(plugins)
    target_link_libraries(${target} PRIVATE ${plugins})
  endif()
endfunction()
