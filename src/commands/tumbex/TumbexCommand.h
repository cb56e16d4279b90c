#pragma once

// The whole program: banner, command line, files, phases, end test.
// Returns the exit status.
int runTumbex(int argc, const char* const argv[]);
