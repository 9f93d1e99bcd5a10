// The program from its start screen to the launcher.
#pragma once

// `programPath` is the path that the program was started by; its files lie beside it.
[[noreturn]] void runProgram(const char* programPath);
