// Compiles nothing of its own: its target builds the precompiled header that test
// executables of one kind share (see TextorraPrecompiledHeaders.cmake).
