// The sanitizer settings of a test program that runs Qt WebEngine. The
// engine's browser side runs inside the program (its pages run in processes
// of their own, which are not sanitized) and is built without the
// sanitizers: it frees some objects with a sized delete of another type, and
// leaves objects and font caches that it never frees. The sanitizer runtime
// asks for these settings as it starts; the environment's options come on
// top of them.

// The sanitizers have no suppression by library for a type mismatch of
// delete, so the check is off for the whole program.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore.so\n"
           "leak:libfontconfig.so\n";
}
