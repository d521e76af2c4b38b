// The compiled halves of the header-only libraries (stb_image, stb_image_write, tinygltf, toml++), built once
// into the program rather than loaded from shared libraries (cmake/CompiledIn.cmake, cmake/Web.cmake).
// tinygltf includes stb_image and stb_image_write itself, which brings their implementations along.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>

#define TOML_IMPLEMENTATION
#include <toml++/toml.h>
