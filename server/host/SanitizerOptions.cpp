// In sanitized builds only. The daemon and the server library it loads link the same static
// libraries on purpose, and the library's references bind to the daemon's definitions: the
// address sanitizer sees each shared global registered twice and takes it for a violation of the
// one-definition rule. Both registrations name the one copy, which is the point.

extern "C" const char* __asan_default_options()
{
    return "detect_odr_violation=0";
}
