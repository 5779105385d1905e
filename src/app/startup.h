#pragma once

namespace lanxu {

// The program: start-up, login, main window, message loop. Returns the exit code.
int runProgram(int argc, char** argv);

}  // namespace lanxu
