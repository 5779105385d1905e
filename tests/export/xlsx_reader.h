#pragma once
// The reader moved to the test support library, where every test folder can use it.
#include "support/xlsx_reader.h"
