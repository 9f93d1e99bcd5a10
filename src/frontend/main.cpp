/*
 * Passes the path the program was started by to runProgram, or an empty string when there are no
 * arguments.
 */
#include "frontend/program.h"

int main(int argc, char** argv) {
    runProgram(argc > 0 ? argv[0] : "");
}
