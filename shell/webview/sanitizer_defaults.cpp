// Defaults of the sanitizer build of the app, whoever starts it (tests, WebDriver).
// The web engine and its libraries keep allocations until exit on purpose, and
// their frames carry no frame pointers, so their leak reports are noise; leaks
// from our own code still show.
// The runtime looks these hooks up by their reserved names.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {

__attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libwebkit2gtk-4.1.so\n"
         "leak:libjavascriptcoregtk-4.1.so\n"
         "leak:libgtk-3.so\n"
         "leak:libgdk-3.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\n"
         "leak:libfontconfig.so\n"
         "leak:libpango\n"
         "leak:libcairo.so\n"
         "leak:libharfbuzz.so\n"
         "leak:libdbus-1.so\n";
}

__attribute__((visibility("default"), used)) const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier)
