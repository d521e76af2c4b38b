// Linked into test programs of sanitizer builds only. LeakSanitizer looks for leaks at exit, after the GL
// driver (loaded by EGL at run time) has been unloaded: the driver's globals, which still point at its
// allocations, are gone by then, and those allocations are reported as leaks from "<unknown module>".
// Keeping every library mapped until exit lets LeakSanitizer follow those pointers, and name the module of a
// leak that is real.
extern "C" int dlclose(void* /*handle*/) { return 0; }
