// The compiled halves of header-only libraries, which the desktop takes from Debian's shared libraries
// (libstb, libtinygltf, libtomlplusplus) and the web build compiles here once.
// tinygltf includes stb_image and stb_image_write itself, which brings their implementations along.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>

#define TOML_IMPLEMENTATION
#include <toml++/toml.h>
