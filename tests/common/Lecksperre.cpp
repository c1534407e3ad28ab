// Fontconfig keeps its caches to the end of the process; that is no leak of
// ours, so no test program's leak check reports it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
