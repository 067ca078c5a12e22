// In sanitized builds only. The X11 platform loads the system's message-bus library for
// accessibility, and that library keeps memory to the end: not ours. Without this a stand-in that
// showed its window would end with the leak checker's failure instead of its own exit status,
// however it was started (the launcher, a script, a test).

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
