// The subcommands of tarvik-scene. Each takes the words after its name and returns the exit
// status; a bad command line throws UsageError (Options.h).
//
// Exit status: 0 done, 1 the scene file is missing or failed to load (or, for render and
// bench, no OpenGL), 2 a usage error.
#pragma once

#include <span>

int RunCheck(std::span<char* const> args);
int RunDump(std::span<char* const> args);
// render needs no display and ignores argv0.
int RunRender(char* argv0, std::span<char* const> args);
int RunWalk(std::span<char* const> args);
// bench makes a QApplication from argv0: the scene's loading splash is a widget.
int RunBench(char* argv0, std::span<char* const> args);
// map draws offscreen and needs no display.
int RunMap(char* argv0, std::span<char* const> args);
// thumbnail draws with no display, in a child process bounded in time and memory.
int RunThumbnail(std::span<char* const> args);
// export writes the scene as glTF 2.0 (.glb or .gltf).
int RunExport(std::span<char* const> args);
// view opens the scene window and returns when it closes.
int RunView(char* argv0, std::span<char* const> args);
// edit opens the scene window and the plan that edits the file, first offering to make a
// file that does not exist.
int RunEdit(char* argv0, std::span<char* const> args);

// The exit status and message for a scene file that does not exist; 0 when it does. Every
// command asks this first, so that a missing file is told the same way and before a display
// is needed (Reports.cpp).
int ReportMissingFile(const char* path);
// Called in a catch block around a scene's opening: a load failure worded as check words it
// ("FILE:LINE: error: ..."), any other failure in the default error report. Returns the exit
// status, 1.
int ReportFailedOpening();
