// The source CMake makes the precompiled engine headers with
// (cmake/EngineHeaders.cmake); it has no code of its own.
