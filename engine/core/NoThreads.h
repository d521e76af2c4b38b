#pragma once
// A WebAssembly build without pthreads (a web page's default) cannot start threads: std::thread and
// std::async(std::launch::async) throw there. WC_NO_THREADS marks that build for the few places that then do
// their work on the main thread.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define WC_NO_THREADS 1
#endif
