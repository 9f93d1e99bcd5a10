#include "recompiler/recompiler.h"

#include "interpreter/interpreter.h"

const CpuCoreInterface psxRec = psxInt;
