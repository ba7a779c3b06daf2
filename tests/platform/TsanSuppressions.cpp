// ThreadSanitizer sees the memory accesses of the system libraries below but not their
// synchronisation (they are not built with it: GLib's mutexes are futexes, GObject's type lock a
// recursive one), so it reports races inside them that are not there. Their own reports are left
// out; a race in which our code takes part still shows with our frames in it. Only a
// ThreadSanitizer build calls this function.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libglib-2.0.so\n"
           "called_from_lib:libgobject-2.0.so\n"
           "called_from_lib:libgio-2.0.so\n"
           "called_from_lib:libsecret-1.so\n"
           "race:libglib-2.0.so\n"
           "race:libgio-2.0.so\n"
           "race:libgobject-2.0.so\n"
           "mutex:libglib-2.0.so\n"
           "mutex:libgobject-2.0.so\n"
           "mutex:libgio-2.0.so\n";
}
