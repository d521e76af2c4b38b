# Sourced by the web tools: the environment emscripten 3.1.6 from Debian needs.
# emcc compiles with the prebuilt libraries in /usr/share/emscripten/cache; an EM_CACHE pointing elsewhere
# makes every compile fail ("FROZEN_CACHE is set, but cache file is missing").
unset EM_CACHE
# emcc's JavaScript optimiser needs acorn, which Debian installs in /usr/share/nodejs (the node-acorn
# package). Debian's own nodejs looks there; a node from elsewhere (e.g. a newer one in /usr/bin) does not.
if [ -d /usr/share/nodejs/acorn ]; then
  case ":${NODE_PATH:-}:" in
    *:/usr/share/nodejs:*) ;;
    *) export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs ;;
  esac
fi
