/*
 * Entry point: runs the whole program and returns its exit code.
 */
#include "app/startup.h"

int main(int argc, char** argv)
{
    return lanxu::runProgram(argc, argv);
}
